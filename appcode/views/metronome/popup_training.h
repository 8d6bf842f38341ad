#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "appcode/utils/json.h"
#include "appcode/views/metronome/adapters.h"

namespace rvx {

class MetronomeTabbedPanelItem;
class PopupConfigureTrainingMode;

// One labelled switch of the training popup.
class TrainingSwitchDescription : public QWidget {
public:
    TrainingSwitchDescription(QString text_id, QString setting_name, PopupConfigureTrainingMode* w_root,
                              QWidget* parent = nullptr);
    QString setting_name() const { return setting_name_; }
    std::optional<bool> switch_state() const { return switch_state_; }
    QCheckBox* training_switch_button() const { return switch_; }
    void reset_label();

private:
    QString text_id_;
    QString setting_name_;
    std::optional<bool> switch_state_;
    QLabel* label_;
    QCheckBox* switch_;
};

// The training-mode configuration: built once by the tab and kept; "start" hands the settings table
// back to the tab, "disable" empties it, "close" only closes.
class PopupConfigureTrainingMode : public LocalOverlay {
public:
    explicit PopupConfigureTrainingMode(MetronomeTabbedPanelItem* root);
    void open() override;
    void select();
    void disable();
    std::shared_ptr<Json> setup() const { return setup_; }
    const std::vector<TrainingSwitchDescription*>& rows() const { return rows_; }

private:
    MetronomeTabbedPanelItem* w_root_;
    std::shared_ptr<Json> setup_ = std::make_shared<Json>(Json::object());
    std::vector<TrainingSwitchDescription*> rows_;
};

}  // namespace rvx
