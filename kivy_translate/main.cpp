// The catalogue tool's command: run it in the project folder.
#include <QCoreApplication>
#include <QDir>

#include "kivy_translate/kivy_translate.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    rvx::kivy_translate::CatalogueTool tool(QDir::currentPath());
    return tool.main(app.arguments().mid(1));
}
