#include "appcode/utils/json.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <istream>
#include <limits>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rvx {

namespace {

// Builds the value from nlohmann's SAX events in time linear in the text. nlohmann's own builder
// finds each key of an ordered object by a linear search (quadratic in the keys); here an object's
// members are gathered apart, with a hash index once the object is large, and moved into the
// object at its end. A repeated key behaves as with nlohmann's builder: the later value replaces
// the earlier one in the earlier key's place. An opening past JSON_DEPTH_LIMIT ends the parse
// before its value exists.
class LinearBuilder {
public:
    bool null() { return value(Json(nullptr)); }
    bool boolean(bool v) { return value(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return value(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return value(Json(v)); }
    // The parser allows its strings to be moved from.
    bool string(Json::string_t& v) { return value(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return value(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(true); }
    bool key(Json::string_t& k) {
        frames_[depth_ - 1].take_key(std::move(k));
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool too_deep() const { return too_deep_; }
    Json take_result() { return std::move(result_); }

private:
    using Member = std::pair<Json::string_t, Json>;
    using Members = std::vector<Member>;

    // The members' positions by key: open addressing over position + 1 (0: free), each member's
    // hash kept for comparing and for growing.
    class KeyIndex {
    public:
        // The position of key among members; nullopt when it is none, after noting that it is
        // the one appended next (members.size()).
        std::optional<std::size_t> find_or_add(const Members& members, std::string_view key) {
            const std::size_t hash = std::hash<std::string_view>{}(key);
            if (2 * (hashes_.size() + 1) > slots_.size()) grow();
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
                const std::size_t slot = slots_[at];
                if (slot == 0) {
                    slots_[at] = hashes_.size() + 1;
                    hashes_.push_back(hash);
                    return std::nullopt;
                }
                if (hashes_[slot - 1] == hash && members[slot - 1].first == key) return slot - 1;
            }
        }

    private:
        void grow() {
            slots_.assign(std::max<std::size_t>(64, 2 * slots_.size()), 0);
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t i = 0; i < hashes_.size(); ++i) {
                std::size_t at = hashes_[i] & mask;
                while (slots_[at] != 0) at = (at + 1) & mask;
                slots_[at] = i + 1;
            }
        }

        std::vector<std::size_t> slots_;
        std::vector<std::size_t> hashes_;
    };

    // Below this many members a key is looked for by a scan.
    static constexpr std::size_t INDEX_FROM = 16;
    // A frame keeps what it gathered for the next container at its depth, unless it grew past this.
    static constexpr std::size_t KEEP_CAPACITY = 1024;

    // An open array or object.
    struct Frame {
        bool is_object = false;
        Json array;
        Members members;
        std::size_t slot = 0;  // the member the object's next value goes to
        std::unique_ptr<KeyIndex> index;

        void take_key(Json::string_t&& key) {
            if (index) {
                if (const auto found = index->find_or_add(members, key)) {
                    slot = *found;
                    return;
                }
            } else {
                for (std::size_t i = 0; i < members.size(); ++i)
                    if (members[i].first == key) {
                        slot = i;
                        return;
                    }
            }
            members.emplace_back(std::move(key), Json());
            slot = members.size() - 1;
            if (!index && members.size() == INDEX_FROM) {
                index = std::make_unique<KeyIndex>();
                for (const Member& m : members) (void)index->find_or_add(members, m.first);
            }
        }

        Json finish() {
            if (!is_object) return std::move(array);
            Json object(Json::value_t::object);
            auto& target = object.get_ref<Json::object_t&>();
            target.reserve(members.size());
            for (Member& m : members) target.emplace_back(std::move(m.first), std::move(m.second));
            index.reset();
            if (members.capacity() > KEEP_CAPACITY)
                Members().swap(members);
            else
                members.clear();
            return object;
        }
    };

    bool open(bool is_object) {
        if (depth_ == JSON_DEPTH_LIMIT) {
            too_deep_ = true;
            return false;
        }
        if (frames_.size() == depth_) frames_.emplace_back();
        Frame& frame = frames_[depth_++];
        frame.is_object = is_object;
        if (!is_object) frame.array = Json::array();
        return true;
    }

    bool close() {
        Json done = frames_[--depth_].finish();
        return value(std::move(done));
    }

    bool value(Json&& v) {
        if (depth_ == 0) {
            result_ = std::move(v);
            return true;
        }
        Frame& frame = frames_[depth_ - 1];
        if (frame.is_object)
            frame.members[frame.slot].second = std::move(v);
        else
            frame.array.get_ref<Json::array_t&>().push_back(std::move(v));
        return true;
    }

    std::deque<Frame> frames_;  // kept for the next container at each depth
    std::size_t depth_ = 0;
    bool too_deep_ = false;
    Json result_;
};

// Reads the pieces in order, dropping each once the reader has passed its end.
class ReleasingBuffer : public std::streambuf {
public:
    explicit ReleasingBuffer(std::deque<QByteArray>& pieces) : pieces_(pieces) {}

protected:
    int_type underflow() override {
        if (reading_) {
            released_ += pieces_.front().size();
            pieces_.pop_front();
            // glibc keeps freed pages of its heap: they go back to the system as they add up.
            if (released_ >= RETURN_EVERY) {
#if defined(__GLIBC__)
                malloc_trim(0);
#endif
                released_ = 0;
            }
        }
        while (!pieces_.empty() && pieces_.front().isEmpty()) pieces_.pop_front();
        reading_ = !pieces_.empty();
        if (!reading_) return traits_type::eof();
        char* begin = pieces_.front().data();
        setg(begin, begin, begin + pieces_.front().size());
        return traits_type::to_int_type(*begin);
    }

private:
    static constexpr qsizetype RETURN_EVERY = 1024 * 1024;
    std::deque<QByteArray>& pieces_;
    bool reading_ = false;
    qsizetype released_ = 0;
};

// parse(builder) runs the parser over the text into the builder.
template <typename Parse>
std::optional<Json> built_by(Parse parse) {
    LinearBuilder builder;
    const bool ok = parse(builder);
    if (!ok || builder.too_deep()) return std::nullopt;
    return builder.take_result();
}

}  // namespace

std::optional<Json> parse_json_limited(std::string_view text) {
    return built_by([&](LinearBuilder& builder) { return Json::sax_parse(text.begin(), text.end(), &builder); });
}

std::optional<Json> parse_json_limited(std::deque<QByteArray>& pieces) {
    std::optional<Json> parsed;
    {
        ReleasingBuffer buffer(pieces);
        std::istream stream(&buffer);
        parsed = built_by([&](LinearBuilder& builder) { return Json::sax_parse(stream, &builder); });
    }
    pieces.clear();
    return parsed;
}

std::optional<long long> saturated_integer(const Json& value) {
    using Limits = std::numeric_limits<long long>;
    switch (value.type()) {
        case Json::value_t::number_integer: return value.get<long long>();
        case Json::value_t::number_unsigned: {
            const auto v = value.get<unsigned long long>();
            return v > static_cast<unsigned long long>(Limits::max()) ? Limits::max() : static_cast<long long>(v);
        }
        case Json::value_t::number_float: {
            const double v = value.get<double>();
            if (std::isnan(v)) return std::nullopt;
            // 2^63 is the first double past the range; -2^63 is its lowest value.
            constexpr double two_63 = 9223372036854775808.0;
            if (v >= two_63) return Limits::max();
            if (v < -two_63) return Limits::min();
            return static_cast<long long>(v);
        }
        default: return std::nullopt;
    }
}

int saturated_int(long long value) {
    using Limits = std::numeric_limits<int>;
    if (value > Limits::max()) return Limits::max();
    if (value < Limits::min()) return Limits::min();
    return static_cast<int>(value);
}

}  // namespace rvx
