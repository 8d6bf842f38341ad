#pragma once
#include <QString>
#include <QWidget>

#include "appcode/const.h"

namespace rvx {

class HyperlinkLabel;

// The donation page, linked from the about and the partners screens.
inline const QString buy_me_coffe_url = QString::fromStdString(url("BUYMEACOFFE"));

// A link of an information screen: the text of message_id (in the current language) underlined
// as the reference ref, 18 dp, aligned as alignment says; its address or action is the caller's.
HyperlinkLabel* make_link(QWidget* parent, const QString& message_id, Qt::Alignment alignment,
                          const QString& ref = QStringLiteral("url"));

// The body of an information screen, drawn on a faint white band (white at 10 % opacity).
class ScreenBody : public QWidget {
public:
    explicit ScreenBody(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* e) override;
};

}  // namespace rvx
