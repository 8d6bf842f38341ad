#pragma once
#include <QAbstractButton>
#include <QString>
#include <optional>

#include "appcode/utils/tab_protocol.h"
#include "appcode/widgets/markup.h"
#include "appcode/widgets/text_style.h"

namespace rvx {

// Header of a hub tab: an icon glyph and the translated label as markup, rebuilt by reset_label().
// Checked (highlighted and underlined) while its tab is on show: only the hub changes that state,
// a tap never toggles it.
class HubMenuButton : public QAbstractButton, public Relabelable {
    Q_OBJECT
public:
    // label_id: the message id of the label, read from the application's translation table.
    HubMenuButton(const QString& icon, const QString& label_id, QWidget* parent = nullptr);

    QString icon;
    QString label_id;
    int label_size = 12;
    QString label() const;
    QString text() const { return text_; }

    void on_kv_post() { reset_label(); }
    void reset_label() override;
    QSize sizeHint() const override;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    TextStyle style_{.markup = true};
    MarkupRenderer renderer_;
};

// The footswitch glyph at the right end of the tab strip: dim white (none), white (configured),
// red (connected); a release connects or disconnects the footswitch.
class HubMenuFootswitchButton : public QAbstractButton, public FootswitchIndicator {
    Q_OBJECT
public:
    explicit HubMenuFootswitchButton(QWidget* parent = nullptr);

    void set_connected(std::optional<bool> connected) override;
    std::optional<bool> connected() const override { return connected_; }
    void toggle_connection(std::optional<bool> state = std::nullopt);
    QColor color() const { return color_; }
    static QColor color_for(std::optional<bool> connected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void on_connected();
    std::optional<bool> connected_;
    QColor color_;
};

}  // namespace rvx
