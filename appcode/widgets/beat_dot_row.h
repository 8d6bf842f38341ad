#pragma once
#include <QPointer>
#include <QWidget>
#include <limits>
#include <vector>

class QHBoxLayout;

namespace rvx {

class FlashingPointLabel;

// A row of beat dots: one clickable FlashingPointLabel per strength of a click pattern, in beat
// order, each an equal share of the row. A tapped dot steps its strength and writes it through
// the row's handler (a QObject offering ClicksParamsHandler). Main thread only.
class BeatDotRow : public QWidget {
    Q_OBJECT
public:
    explicit BeatDotRow(QObject* handler, QWidget* parent = nullptr);

    // Rebuilds the row with a dot for each of the first count strengths of pattern (all of them
    // by default). The old dots leave the row at once and are deleted later: a tapped one may
    // still be in its handler.
    void draw(const std::vector<int>& pattern, int count = std::numeric_limits<int>::max());
    // The dots in beat order.
    std::vector<FlashingPointLabel*> dots() const;

private:
    QPointer<QObject> handler_;
    QHBoxLayout* row_;
};

}  // namespace rvx
