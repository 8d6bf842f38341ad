#pragma once
#include <QString>
#include <functional>
#include <vector>

#include "appcode/utils/tab_protocol.h"
#include "appcode/views/base_screen.h"

namespace rvx {

class HyperlinkLabel;
class IfBlock;
class Label;
class SymbolButton;

// The product in six short pages, with the title and version, and up to three links: a donation
// page, the store page to rate the program (Android and iOS only) and a contact page
// ("screen_about"). Every opening starts again at the first page.
class ScreenAbout : public RvxScreen, public Relabelable {
    Q_OBJECT
public:
    static const std::vector<const char*>& message_ids();  // the six pages, in order
    static const QString report_bug_or_suggestion;

    static constexpr const char* NAME = "screen_about";

    explicit ScreenAbout(const QString& name = QString::fromLatin1(NAME), QWidget* parent = nullptr);

    void init() override;
    int index() const { return index_; }
    void set_index(int value);  // a change runs on_index
    QString message() const { return message_; }
    const std::vector<QString>& texts() const { return texts_; }

    // The six pages translated anew (Trans::_).
    void _prepare_messages();
    // Turns to the page at index, clamped to the first and the last.
    void _change_message(int index);
    void on_index(int value);
    // What opens the program's page in the device's store; empty where there is none.
    std::function<void()> _open_rate_application() const;

    // The title (caption and version) from the current translation table.
    void reset_label() override;

    Label* title() const { return title_; }
    Label* page_label() const { return page_; }
    SymbolButton* previous_button() const { return previous_; }
    SymbolButton* next_button() const { return next_; }
    IfBlock* donation_block() const { return donation_block_; }
    IfBlock* rate_block() const { return rate_block_; }
    HyperlinkLabel* donation_link() const { return donation_link_; }
    HyperlinkLabel* rate_link() const { return rate_link_; }
    HyperlinkLabel* report_link() const { return report_link_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void fit_texts();
    int index_ = 0;
    QString message_;
    std::vector<QString> texts_;
    Label* title_;
    Label* page_;
    SymbolButton* previous_;
    SymbolButton* next_;
    IfBlock* donation_block_;
    IfBlock* rate_block_;
    HyperlinkLabel* donation_link_;
    HyperlinkLabel* rate_link_;
    HyperlinkLabel* report_link_;
};

}  // namespace rvx
