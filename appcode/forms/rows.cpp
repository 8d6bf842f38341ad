/*
 * Implements choice rows, the Close and Save row with its optional delete button, and a scrolling
 * list of choice rows. Releasing a choice row clears the rows under the same parent widget, marks
 * the released one and runs its callback. Action rows hold no form logic: they pass releases to
 * their host and place their buttons by hand on each resize.
 */
#include "appcode/forms/rows.h"

#include <QPainter>
#include <QVBoxLayout>
#include <stdexcept>

#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/widgets/drag_scroll.h"
#include "appcode/widgets/markup.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

constexpr double kActionRowHeightDp = 42;

int action_row_height() { return static_cast<int>(dp(kActionRowHeightDp)); }

Button* caption_button(const QString& message_id, const char* fallback_id, QWidget* parent) {
    auto* b = new Button(parent);
    b->set_text_style({.font_size = dp(14)});
    // The fallback is chosen between ids, before the binding, so a default caption is translated
    // like a given one.
    b->bind_text(message_id.isEmpty() ? QString::fromLatin1(fallback_id) : message_id, TextLookup::catalogue);
    return b;
}

}  // namespace

// --- SelectRow ---

SelectRow::SelectRow(const QString& label, const QString& value, SelectRowOptions options, QWidget* parent)
    : Button(parent),
      callback(std::move(options.callback)),
      label_(label),
      value_(value),
      icon_(options.icon),
      icon_size_(static_cast<int>(dp(20))),
      selected_(options.selected) {
    set_text_style({.font_size = dp(14), .markup = true, .alignment = Qt::AlignLeft | Qt::AlignVCenter, .wrap = true});
    set_padding(QMargins(static_cast<int>(dp(10)), static_cast<int>(dp(5)), static_cast<int>(dp(10)),
                         static_cast<int>(dp(5))));
    setFixedHeight(static_cast<int>(dp(50)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (MainApp* app = MainApp::get_running_app()) app->register_label(this);
    reset_label();
    bind_release([this] { set_as_selected(); });
}

void SelectRow::set_icon(const QString& icon) {
    icon_ = icon;
    reset_label();
}

void SelectRow::reset_label() {
    const QString shown = translated(label_, TextLookup::catalogue);
    if (icon_.isEmpty()) {
        setText(shown);
    } else {
        // The size and font are filled in before the icon and label are appended, so a "%1" inside
        // a label stays as it is.
        setText(QStringLiteral("[size=%1][font=%2]").arg(icon_size_).arg(ICON_FONT) + icon_ +
                QStringLiteral("[/font][/size]   ") + shown);
    }
}

void SelectRow::set_selected(bool selected) {
    // Only a real change repaints and emits.
    if (selected == selected_) return;
    selected_ = selected;
    update();
    emit selected_changed(selected_);
}

void SelectRow::set_as_selected() {
    if (QWidget* container = parentWidget()) {
        // This clears the tapped row too, so tapping a selected row emits selected_changed with
        // false and then true.
        for (SelectRow* row : container->findChildren<SelectRow*>(Qt::FindDirectChildrenOnly)) row->set_selected(false);
    }
    set_selected(true);
    // Runs last, when the marks already show the new choice.
    if (callback) callback();
}

void SelectRow::paint_face(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing, false);
    // The tint is translucent and no black is painted under it here.
    p.fillRect(rect(), selected_ ? SELECTED_TINT : QColor(Qt::black));
    p.setPen(QPen(FRAME_COLOR, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel past the rectangle's size, so a 300 x 50 row needs 299 x 49
    // to keep its right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- ActionRow ---

ActionRow::ActionRow(ActionRowHost* root, ActionRowCaptions captions, QWidget* parent)
    : QWidget(parent), w_root_(root) {
    // Checked here because the release handlers below call through the pointer without a test.
    if (!root) throw std::invalid_argument("an action row needs the popup it acts on");
    close_button_ = caption_button(captions.close_button_text, N_("Close"), this);
    save_button_ = caption_button(captions.save_button_text, N_("Save"), this);
    close_button_->bind_release([this] { w_root_->dismiss(); });
    save_button_->bind_release([this] { w_root_->save_form(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString ActionRow::save_button_text() const { return save_button_->text(); }
QString ActionRow::close_button_text() const { return close_button_->text(); }

QSize ActionRow::sizeHint() const { return QSize(static_cast<int>(dp(300)), action_row_height()); }
QSize ActionRow::minimumSizeHint() const { return QSize(0, action_row_height()); }

void ActionRow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place_buttons();
}

// At a width of 302 each button is 100 wide, with Save at 202, which leaves 102 between them.
void ActionRow::place_buttons() {
    // Anchored to the bottom of the row's area.
    const int h = action_row_height();
    const int y = height() - h;
    const int third = width() / 3;
    close_button_->setGeometry(0, y, third, h);
    save_button_->setGeometry(width() - third, y, third, h);
}

// --- ActionWithDeleteRow ---

ActionWithDeleteRow::ActionWithDeleteRow(ActionWithDeleteRowHost* root, ActionRowCaptions captions, QWidget* parent)
    : ActionRow(root, std::move(captions), parent), delete_me_button_(new SymbolButton(Icon::trash, this)) {
    delete_me_button_->setObjectName(QStringLiteral("delete_me_button"));
    delete_me_button_->set_text_style({.color = QColor::fromRgbF(1, 0, 0, 1), .font_size = dp(20), .font_name = ICON_FONT});
    delete_me_button_->setEnabled(root->obj_idx().has_value());
    // Captures root itself, since w_root() returns the base host type, which has no delete_me().
    delete_me_button_->bind_release([root] { root->delete_me(); });
    // The base constructor cannot reach this override, so the delete button is placed here.
    place_buttons();
}

void ActionWithDeleteRow::place_buttons() {
    ActionRow::place_buttons();
    if (!delete_me_button_) return;  // the base places its buttons before this one exists
    const int h = action_row_height();
    // At a width of 302 and 42 px for h, it spans 130 to 172, inside the gap.
    delete_me_button_->setGeometry((width() - h) / 2, height() - h, h, h);
}

// --- SelectRowList ---

SelectRowList::SelectRowList(const QString& content_name, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    content_ = new QWidget();
    content_->setObjectName(content_name);
    // A plain QWidget paints its palette's window colour only with this set.
    content_->setAutoFillBackground(true);
    QPalette pal = content_->palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.15, 0.15, 0.15, 1));
    content_->setPalette(pal);
    setPalette(pal);
    rows_layout_ = new QVBoxLayout(content_);
    rows_layout_->setContentsMargins(0, 0, 0, 0);
    rows_layout_->setSpacing(0);
    rows_layout_->addStretch(1);
    setWidget(content_);
    drag_ = new DragScroll(this);
    drag_->watch(content_);
}

SelectRow* SelectRowList::add_row(SelectRow* row) {
    row->setParent(content_);
    rows_layout_->insertWidget(rows_layout_->count() - 1, row);  // above the closing stretch
    drag_->watch(row);
    // setParent hides a widget, so the row must be shown again.
    row->show();
    return row;
}

// Deletion is deferred so that a row's own callback may call this: the row still exists when its
// release handler returns. rows() gives a copy, which keeps the loop valid while the layout
// shrinks.
void SelectRowList::clear_rows() {
    for (SelectRow* row : rows()) {
        rows_layout_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
}

std::vector<SelectRow*> SelectRowList::rows() const {
    std::vector<SelectRow*> out;
    for (int i = 0; i < rows_layout_->count(); ++i)
        if (auto* row = qobject_cast<SelectRow*>(rows_layout_->itemAt(i)->widget())) out.push_back(row);
    return out;
}

}  // namespace rvx
