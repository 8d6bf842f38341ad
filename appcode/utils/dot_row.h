#pragma once
#include <QLayout>
#include <QWidget>
#include <vector>

namespace rvx {

// The Dot children of a row of beat dots in beat order: its layout's order, else its child order.
template <class Dot>
std::vector<Dot*> row_dots_of(const QWidget* row) {
    std::vector<Dot*> dots;
    if (!row) return dots;
    if (const QLayout* layout = row->layout()) {
        for (int i = 0; i < layout->count(); ++i)
            if (auto* dot = dynamic_cast<Dot*>(layout->itemAt(i)->widget())) dots.push_back(dot);
        return dots;
    }
    for (QObject* child : row->children())
        if (auto* dot = dynamic_cast<Dot*>(child)) dots.push_back(dot);
    return dots;
}

}  // namespace rvx
