// Cold start of the real program to its first painted frame (offscreen), against an empty Qt
// Widgets window started the same way in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {

QString g_self;
QString g_program;

void run_to_first_frame(benchmark::State& state, const QString& program, const QStringList& args) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("RVX_QUIT_AFTER_FIRST_FRAME", "1");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("TMPDIR", home.path());
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            state.SkipWithError("the program did not reach its first frame");
            break;
        }
    }
}

void BM_EmptyWidgetsWindow(benchmark::State& state) { run_to_first_frame(state, g_self, {"--empty-window"}); }
void BM_RytmovexColdStart(benchmark::State& state) { run_to_first_frame(state, g_program, {}); }

BENCHMARK(BM_EmptyWidgetsWindow)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RytmovexColdStart)->Unit(benchmark::kMillisecond)->Iterations(10);

// The reference program: one empty window that quits after it has painted once.
class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (!painted_) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        painted_ = true;
    }
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--empty-window") == 0) {
        QApplication app(argc, argv);
        EmptyWindow w;
        w.resize(800, 360);
        w.show();
        return app.exec();
    }
    g_self = QString::fromLocal8Bit(argv[0]);
    g_program = QDir(QFileInfo(g_self).absolutePath() + "/..").absoluteFilePath("rytmovex");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
