/*
 * Builds a static page of name and value rows under a header, all of it in the constructor. Each
 * row pairs a caption that is bound to a message id with a value that is set once as plain text.
 */
#include "appcode/views/screens/platform_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/views/screens/screen_header.h"
#include "appcode/views/screens/screen_parts.h"
#include "appcode/widgets/small_widgets.h"

namespace rvx {

// Both labels get the same stretch, so each takes half of the width and wraps within it, and both
// are aligned to the top when one runs to more lines.
PlatformScreenRow::PlatformScreenRow(const QString& row_name_id, const QString& value, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    name_ = new Label(this);
    name_->set_text_style({.color = Qt::white, .font_size = sp(17), .alignment = Qt::AlignLeft | Qt::AlignTop, .wrap = true});
    name_->bind_text(row_name_id);
    value_ = new Label(value, this);
    value_->set_text_style(
        {.color = QColor::fromRgbF(1, 1, 1, 0.6), .font_size = sp(17), .alignment = Qt::AlignRight | Qt::AlignTop, .wrap = true});
    row->addWidget(name_, 1, Qt::AlignTop);
    row->addWidget(value_, 1, Qt::AlignTop);
}

// Gives the text now shown, not the message id passed to the constructor.
QString PlatformScreenRow::row_name() const { return name_->text(); }
QString PlatformScreenRow::value() const { return value_->text(); }

ScreenPlatform::ScreenPlatform(const QString& name, QWidget* parent) : RvxScreen(name, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new ScreenHeader(this, QStringLiteral("Platform info"), 2, 8);
    header->setMaximumHeight(QWIDGETSIZE_MAX);  // no cap: a sixth of the screen (0.2 beside the body's 1)
    // The style is read, changed in size only and set back, so the button keeps its other text
    // settings.
    TextStyle glyph = header->back_button()->text_style();
    glyph.font_size = dp(30);
    header->back_button()->set_text_style(glyph);
    title_ = header->title();
    column->addWidget(header, 1);

    auto* body = new ScreenBody(this);
    body->setObjectName(QStringLiteral("platform_body"));
    auto* rows = new QVBoxLayout(body);
    const int pad = static_cast<int>(dp(12));
    rows->setContentsMargins(pad, pad, pad, pad);
    rows->setSpacing(static_cast<int>(dp(24)));
    // Without an app object the row is still built, with an empty value.
    const QString version = QString::fromStdString(app ? app->version : std::string());
    rows_.push_back(new PlatformScreenRow(QStringLiteral("Version"), version, body));
    for (PlatformScreenRow* row : rows_) rows->addWidget(row);
    // The stretch takes the spare height, so the rows stay at the top.
    rows->addStretch(1);
    column->addWidget(body, 5);
}

}  // namespace rvx
