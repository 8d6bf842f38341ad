#include "appcode/utils/json.h"

namespace rvx {

namespace {

// nlohmann's own DOM builder behind a count of the open arrays and objects: an opening past the
// limit ends the parse before its value exists.
class DepthLimitedBuilder {
public:
    explicit DepthLimitedBuilder(Json& result) : dom_(result, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return open() && dom_.start_object(n); }
    bool key(Json::string_t& k) { return dom_.key(k); }
    bool end_object() { return close() && dom_.end_object(); }
    bool start_array(std::size_t n) { return open() && dom_.start_array(n); }
    bool end_array() { return close() && dom_.end_array(); }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        return dom_.parse_error(position, token, e);
    }
    bool too_deep() const { return too_deep_; }

private:
    bool open() {
        if (depth_ == JSON_DEPTH_LIMIT) {
            too_deep_ = true;
            return false;
        }
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::size_t depth_ = 0;
    bool too_deep_ = false;
};

}  // namespace

std::optional<Json> parse_json_limited(std::string_view text) {
    Json result;
    DepthLimitedBuilder builder(result);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok || builder.too_deep()) return std::nullopt;
    return result;
}

}  // namespace rvx
