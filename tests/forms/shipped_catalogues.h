#pragma once
#include <QDir>
#include <QString>

#include "kivy_translate/kvtranslate.h"
#include "support/test_support.h"

namespace rvx::test {

// The catalogues the build compiles beside the program, in force from English; switches back to
// English and to the previous working folder at the end.
class ShippedCatalogues {
public:
    ShippedCatalogues() : previous_(QDir::currentPath()) {
        QDir::setCurrent(build_dir());
        Trans::switch_language("EN");
    }
    ~ShippedCatalogues() {
        Trans::switch_language("EN");
        QDir::setCurrent(previous_);
    }
    ShippedCatalogues(const ShippedCatalogues&) = delete;
    ShippedCatalogues& operator=(const ShippedCatalogues&) = delete;

private:
    QString previous_;
};

}  // namespace rvx::test
