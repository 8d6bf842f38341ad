#pragma once
#include <QCheckBox>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "appcode/utils/json.h"
#include "appcode/widgets/overlay.h"

namespace rvx {

class Label;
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
    Label* label() const { return label_; }  // follows the language (Label::bind_text)

private:
    QString text_id_;
    QString setting_name_;
    std::optional<bool> switch_state_;
    Label* label_;
    QCheckBox* switch_;
};

// The training-mode configuration: built once by the tab and kept (opened again and again over the
// tab's window); "start" hands the settings table back to the tab, "disable" empties it, "close"
// only closes.
class PopupConfigureTrainingMode : public Overlay {
public:
    explicit PopupConfigureTrainingMode(MetronomeTabbedPanelItem* root);
    void open();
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
