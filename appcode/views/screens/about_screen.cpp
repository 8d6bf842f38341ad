/*
 * Shows a titled screen with a text paged by two buttons and a row of links below it. The
 * constructor builds the widgets and sets the title; the page stays empty until init() loads the
 * translated texts and shows the first. A button press goes through _change_message(), which
 * reloads and clamps, then set_index(), which drops an unchanged index, then on_index(), which
 * shows the text. Whatever changes a text or the screen's size ends in fit_texts().
 */
#include "appcode/views/screens/about_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "appcode/const.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "appcode/views/screens/screen_header.h"
#include "appcode/views/screens/screen_parts.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

// The page text wraps within the box the pager gives it; it asks for no height of its own.
class PageLabel : public Label {
public:
    using Label::Label;
    bool hasHeightForWidth() const override { return false; }
};

// Where the screen is small (the kiosk) the title and the longer pages take a smaller font, down to
// three quarters of their size, rather than being cut off.
constexpr double kTitleSize = 32, kPageSize = 16;

// A link of the link row: at least 26 dp high, its width the row's share.
HyperlinkLabel* row_link(QWidget* parent, const char* caption_id, Qt::Alignment horizontal, const char* ref = "url") {
    HyperlinkLabel* link = make_link(parent, QString::fromUtf8(caption_id), horizontal | Qt::AlignVCenter,
                                     QString::fromLatin1(ref));
    link->setMinimumHeight(static_cast<int>(dp(26)));
    // The ignored width keeps the caption's length out of the layout, so a long translation cannot
    // take room from the neighbouring links.
    link->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return link;
}

// Without a running application a feature counts as shown, so the screen can also be built on its
// own.
bool feature_shown(const char* feature) {
    const MainApp* app = MainApp::get_running_app();
    return !app || !app->is_feature_disabled(feature);
}

}  // namespace

// The order here is the page order. The strings stay untranslated ids until _prepare_messages()
// looks them up, and the list must not be empty because init() takes its first entry.
const std::vector<const char*>& ScreenAbout::message_ids() {
    static const std::vector<const char*> ids = {
        N_("Rytmovex is an extraordinary metronome, designed with professional musicians and stage artists in "
           "mind. It is the ultimate tool aimed at providing reliability and convenience during stage "
           "performances."),
        N_("Its simple user interface makes it easy to use, allowing you to focus on playing music without "
           "unnecessary obstacles. It is available on Android and as a dedicated unit on Raspberry Pi, with "
           "plans for future release on iOS, although it is a costly prospect."),
        N_("Rytmovex is and will always be available for free, enabling a wide audience to enjoy its benefits. "
           "However, if you would like to support further development and maintenance of the application, "
           "there is an option to contribute through purchasing 'coffee'. Your contribution will not only "
           "help maintain the free availability of the application but also increase motivation for further "
           "development."),
        N_("For an even better experience while using Rytmovex, consider getting a footswitch, which is "
           "currently in the prototype phase."),
        N_("Stay up to date with progress and information on the availability of the footswitch by following "
           "my social media or visiting the dedicated 'buy me a coffee' page."),
        N_("Your suggestions and feedback on features are always welcome. Together, we can achieve even "
           "greater success with Rytmovex and meet the needs of even the most demanding musicians."),
    };
    return ids;
}

const QString ScreenAbout::report_bug_or_suggestion = QString::fromStdString(url("REPORT_BUG_OR_SUGGESTION"));

ScreenAbout::ScreenAbout(const QString& name, QWidget* parent) : RvxScreen(name, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The title is the translated caption and the version, rebuilt in reset_label().
    auto* header = new ScreenHeader(this, QString(), 2, 8);
    header->setFixedHeight(static_cast<int>(dp(ScreenHeader::MAX_HEIGHT_DP)));
    title_ = header->title();
    column->addWidget(header);

    auto* body = new ScreenBody(this);
    body->setObjectName(QStringLiteral("about_body"));
    auto* body_column = new QVBoxLayout(body);
    const int body_pad = static_cast<int>(dp(12));
    body_column->setContentsMargins(body_pad, body_pad, body_pad, body_pad);
    body_column->setSpacing(static_cast<int>(dp(24)));
    column->addWidget(body, 1);

    auto* pager = new QHBoxLayout();
    const int pager_pad = static_cast<int>(dp(6));
    pager->setContentsMargins(pager_pad, pager_pad, pager_pad, pager_pad);
    pager->setSpacing(static_cast<int>(dp(12)));
    auto make_turn = [&](const QString& glyph, int step) {
        auto* button = new SymbolButton(glyph, body);
        TextStyle style = button->text_style();
        style.font_size = dp(24);
        button->set_text_style(style);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // index_ is read at the press, so each turn counts from the page then in view. step is
        // copied because the handler outlives this lambda's call.
        button->bind_press([this, step] { _change_message(index_ + step); });
        return button;
    };
    previous_ = make_turn(Icon::back, -1);
    previous_->setObjectName(QStringLiteral("about_previous"));
    next_ = make_turn(Icon::next, +1);
    next_->setObjectName(QStringLiteral("about_next"));
    page_ = new PageLabel(body);
    page_->setObjectName(QStringLiteral("about_page"));
    page_->set_text_style({.font_size = dp(16), .markup = true, .alignment = Qt::AlignLeft | Qt::AlignTop, .wrap = true});
    page_->set_padding(QMargins(0, 0, 0, static_cast<int>(dp(8))));
    page_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The widths' size hints are ignored, so the stretch factors alone share the row: 1000 px left
    // after margins and spacing become 100, 800 and 100.
    pager->addWidget(previous_, 1);
    pager->addWidget(page_, 8);
    pager->addWidget(next_, 1);
    body_column->addLayout(pager, 1);

    // Three equal parts of a row that keeps the framework's default widget height (100 px), the
    // links standing at its bottom; a hidden link leaves its part empty.
    auto* link_row = new QWidget(body);
    link_row->setObjectName(QStringLiteral("about_links"));
    link_row->setFixedHeight(100);
    auto* links = new QHBoxLayout(link_row);
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(0);
    donation_block_ = new IfBlock(link_row);
    donation_link_ = row_link(donation_block_, "Buy me a coffe", Qt::AlignLeft);
    donation_link_->url = buy_me_coffe_url;
    donation_block_->add_widget(donation_link_);
    rate_block_ = new IfBlock(link_row);
    rate_link_ = row_link(rate_block_, "Rate Rytmovex", Qt::AlignHCenter, "action");
    rate_link_->custom_action = _open_rate_application();
    rate_block_->add_widget(rate_link_);
    report_link_ = row_link(link_row, "Suggestion / Report bug", Qt::AlignRight);
    report_link_->url = report_bug_or_suggestion;
    // The casts give the braced list a single element type, since the pointers are of different
    // classes.
    for (QWidget* part : {static_cast<QWidget*>(donation_block_), static_cast<QWidget*>(rate_block_),
                          static_cast<QWidget*>(report_link_)}) {
        part->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Equal stretch with ignored widths makes the parts equal: a row of 900 px gives 300 to
        // each.
        links->addWidget(part, 1, Qt::AlignBottom);
    }
    body_column->addWidget(link_row);
    donation_block_->set_should_display(feature_shown("donations"));
    rate_block_->set_should_display(feature_shown("rate_app"));

    if (app) app->register_label(this);
    // Comes after the page label is built, because reset_label() ends in fit_texts(), which uses
    // both the title and the page.
    reset_label();
}

void ScreenAbout::reset_label() {
    // Without an application the version is empty, and the untranslated title reads "About
    // Rytmovex ()".
    const std::string version = app ? app->version : std::string();
    title_->set_text(translated(QStringLiteral("About Rytmovex")) + QStringLiteral(" (") +
                     QString::fromStdString(version) + QStringLiteral(")"));
    fit_texts();
}

void ScreenAbout::init() {
    if (already_initialized()) return;
    _prepare_messages();
    // The first page is put up directly: set_index(0) would return early with index_ already at 0
    // and leave the label empty.
    message_ = texts_[0];
    page_->set_text(message_);
    fit_texts();
    initialized = true;
}

void ScreenAbout::_prepare_messages() {
    // Without clearing, each call would append the pages again, and the last index would grow from
    // 5 to 11.
    texts_.clear();
    for (const char* id : message_ids()) texts_.push_back(Trans::_(QString::fromUtf8(id)));
}

// Reloading the texts before each turn lets the next page appear in the translation then in force.
// The index is clamped to the pages: with six of them, next on page 5 asks for 6 and gets 5, and
// previous on page 0 asks for -1 and gets 0. The lower bound is tested last, so an empty list,
// where last is -1, still yields 0.
void ScreenAbout::_change_message(int index) {
    _prepare_messages();
    const int last = static_cast<int>(texts_.size()) - 1;
    if (index >= last) index = last;
    if (index < 0) index = 0;
    set_index(index);
}

void ScreenAbout::set_index(int value) {
    // A press at either end arrives here with the index unchanged and leaves the label alone.
    if (value == index_) return;
    index_ = value;
    on_index(value);
}

void ScreenAbout::on_index(int value) {
    // Guards the lookup below against an index set while texts_ is empty, as it is before init(),
    // or shorter than the index.
    if (value < 0 || static_cast<size_t>(value) >= texts_.size()) return;
    message_ = texts_[static_cast<size_t>(value)];
    page_->set_text(message_);
    fit_texts();
}

// The full size is passed each time, not the current one, so a font reduced for a long page can
// grow back on a shorter one. The least sizes work out at 24 dp for the title and 12 dp for the
// page.
void ScreenAbout::fit_texts() {
    title_->fit_font_size(dp(kTitleSize), dp(kTitleSize * 0.75));
    page_->fit_font_size(dp(kPageSize), dp(kPageSize * 0.75));
}

void ScreenAbout::resizeEvent(QResizeEvent* e) {
    RvxScreen::resizeEvent(e);
    // A font chosen for the old size may be too large or needlessly small for the new one.
    fit_texts();
}

// Picks the store opener by the application's device name. On another device, or without an
// application, the result is an empty function; calling that would throw std::bad_function_call,
// so a caller has to test it first.
std::function<void()> ScreenAbout::_open_rate_application() const {
    const std::string device = app ? app->device : std::string();
    if (device == "android") return open_play_store;
    if (device == "ios") return open_appstore;
    return {};
}

}  // namespace rvx
