// Peak memory of the web API client while it takes a long reply from a loopback server: how much
// more than its resting footprint the process holds for a reply past the cap (chunked, so only
// its length tells) and for a JSON reply of exactly the cap, one long text that the caller keeps
// a copy of, as the backups screen keeps its list. The peak is the kernel's high-water mark of
// the resident set (VmHWM), reset before each request.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <fstream>
#include <string>

#include "appcode/api.h"
#include "appcode/utils/main_app.h"
#include "support/loopback_server.h"

namespace rvx::bench {
namespace {

constexpr double MIB = 1024.0 * 1024.0;

// A field of /proc/self/status in KiB.
double status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
    return 0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

class KeepingCaller : public QObject, public ApiBackupsCaller {
public:
    void set_backups_list(const Json& reply) override { list = reply; }
    void load_backup(const Json&) override {}
    Json list;
};

struct Setup {
    Setup() : app(), settings({http.base_url(), {}}) { app.debug = qEnvironmentVariableIsSet("RVX_BENCH_DEBUG"); }
    MainApp app;
    test::LoopbackServer http;
    ScopedServerApiSettings settings;
};

Setup& setup() {
    static Setup s;
    return s;
}

// Runs one request to its outcome and gives the peak above the footprint before it, in MiB.
template <typename Send>
double peak_above_rest(Send send) {
    MainApp& app = setup().app;
    reset_peak();
    const double rest = status_kib("VmRSS");
    send();
    auto* request = qobject_cast<ApiRequest*>(app.current_request.data());
    while (request && !request->is_done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return (status_kib("VmHWM") - rest) / 1024.0;
}

void report(benchmark::State& state, double worst) {
    state.counters["peak_above_rest_MiB"] = worst;
    state.counters["cap_MiB"] = ServerApi::MAX_REPLY_BYTES / MIB;
}

// A reply four times the cap, chunked: refused as it passes the cap.
void BM_ReplyPastTheCap(benchmark::State& state) {
    test::CannedReply reply{200, std::string(64 * 1024, 'x'), "application/octet-stream"};
    reply.streamed_length = 4 * ServerApi::MAX_REPLY_BYTES;
    reply.chunked = true;
    setup().http.reply("POST", "/backups/save/", reply);
    double worst = 0;
    for (auto _ : state)
        worst = std::max(worst, peak_above_rest([] { ServerApi::send_save_backup(Json{{"backup", Json::object()}}); }));
    report(state, worst);
}
BENCHMARK(BM_ReplyPastTheCap)->Iterations(3)->Unit(benchmark::kMillisecond);

// A backups list of exactly the cap, {"b": "xxx…"}: read, parsed and kept by the caller.
void BM_JsonReplyAtTheCap(benchmark::State& state) {
    const bool chunked = state.range(0) != 0;
    test::CannedReply reply{200, std::string(64 * 1024, 'x'), "application/json; charset=utf-8"};
    reply.streamed_length = ServerApi::MAX_REPLY_BYTES;
    reply.chunked = chunked;
    reply.head = R"({"b": ")";
    reply.tail = R"("})";
    setup().http.reply("GET", "/backups/list/", reply);
    double worst = 0;
    for (auto _ : state) {
        KeepingCaller caller;
        worst = std::max(worst, peak_above_rest([&] { ServerApi::send_list_backups(&caller); }));
        if (!caller.list.is_object()) state.SkipWithError("the reply was not accepted");
    }
    report(state, worst);
    state.SetLabel(chunked ? "chunked" : "announced");
}
BENCHMARK(BM_JsonReplyAtTheCap)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rvx::bench

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
