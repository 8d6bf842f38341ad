#include <QApplication>
#include <QWidget>

#include "appcode/utils/main_app.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    rvx::MainApp app;
    QWidget window;
    window.setWindowTitle(app.title);
    window.resize(800, 360);
    window.show();
    return qapp.exec();
}
