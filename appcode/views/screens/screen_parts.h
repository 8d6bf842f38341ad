#pragma once
#include <QString>
#include <QWidget>
#include <functional>

namespace rvx {

class Label;

// Sets the label's font to the largest size from largest down to smallest at which its text fits
// its box: the width for a single line, the height for a wrapping text (smallest when none fits).
void fit_font_size(Label* label, double largest, double smallest);

// The body of an information screen, drawn on a faint white band (white at 10 % opacity).
class ScreenBody : public QWidget {
public:
    explicit ScreenBody(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* e) override;
};

}  // namespace rvx
