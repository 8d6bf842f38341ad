// The depth-limited parse of outside JSON on texts of 1 to 64 MB in the shapes that strain a
// parser: one object of many keys, long arrays of texts, small numbers, nesting close to the
// depth limit, and records like the backup document's songs. Reported as milliseconds per MB of
// text (ms_per_MB); every shape stays linear in its text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "appcode/utils/json.h"

namespace rvx::bench {
namespace {

constexpr std::size_t MB = 1000 * 1000;

// Items produced by `item(i)` joined by commas inside `open`/`close` until the text reaches size.
template <typename Item>
std::string filled(std::size_t size, const char* open, const char* close, Item item) {
    std::string text = open;
    text.reserve(size + 256);
    for (std::size_t i = 0; text.size() < size; ++i) {
        if (i) text += ',';
        text += item(i);
    }
    return text + close;
}

std::string many_keys(std::size_t size) {
    return filled(size, "{", "}", [](std::size_t i) { return "\"key" + std::to_string(i) + "\":" + std::to_string(i); });
}

std::string long_arrays(std::size_t size) {
    return filled(size, "[", "]", [](std::size_t i) { return "\"text " + std::to_string(i % 1000) + "\""; });
}

std::string small_numbers(std::size_t size) {
    return filled(size, "[", "]", [](std::size_t i) { return std::string(1, static_cast<char>('0' + i % 10)); });
}

// Objects nested to 250 levels, each level with a key and a short list, over and over.
std::string deep_nesting(std::size_t size) {
    std::string one;
    constexpr int depth = 250;
    for (int d = 0; d < depth; ++d) one += R"({"level":)" + std::to_string(d) + R"(,"items":[1,2,3],"next":)";
    one += "null";
    one += std::string(depth, '}');
    return filled(size, "[", "]", [&](std::size_t) { return one; });
}

std::string records(std::size_t size) {
    return filled(size, "[", "]", [](std::size_t i) {
        return R"({"id":)" + std::to_string(i + 1) + R"(,"name":"Song number )" + std::to_string(i) +
               R"(","is_cover":false,"favorite":true,"tempo_normal":120,"tempo_concert":126,"count_to":4,)"
               R"("division":4,"click_order":[2,1,1,1],"cdate":"2024-03-01 18:22:05.123456",)"
               R"("mdate":"2024-03-01 18:22:05"})";
    });
}

template <std::string (*Make)(std::size_t)>
void BM_Parse(benchmark::State& state) {
    const std::string text = Make(static_cast<std::size_t>(state.range(0)) * MB);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::optional<Json> parsed = parse_json_limited(text);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!parsed) state.SkipWithError("the text did not parse");
        benchmark::DoNotOptimize(parsed);
    }
    const double mb = static_cast<double>(text.size()) / MB;
    state.counters["ms_per_MB"] = 1000.0 * seconds / (static_cast<double>(state.iterations()) * mb);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

#define RVX_PARSE_SHAPE(shape) \
    BENCHMARK(BM_Parse<shape>)->Name("BM_Parse/" #shape)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)
RVX_PARSE_SHAPE(many_keys);
RVX_PARSE_SHAPE(long_arrays);
RVX_PARSE_SHAPE(small_numbers);
RVX_PARSE_SHAPE(deep_nesting);
RVX_PARSE_SHAPE(records);

}  // namespace
}  // namespace rvx::bench

BENCHMARK_MAIN();
