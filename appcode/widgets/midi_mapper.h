#pragma once
#include <QColor>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "appcode/utils/footswitch/midi_message.h"
#include "appcode/widgets/buttons.h"

namespace rvx {

class MainApp;

// What a capture button's owner offers: capture_note() runs on the owner's (main) thread for each
// change of MainApp::last_captured_midi_message while the button is down, in order, with the
// message stored by that change (null when it was cleared).
class MidiCaptureTarget {
public:
    virtual ~MidiCaptureTarget() = default;
    virtual void capture_note(const std::shared_ptr<const RytmoMidiMessage>& message) = 0;
};

// The mapping popup's capture toggle: while down, the popup's capture_note hears every change of
// MainApp::last_captured_midi_message. Enabled only when the footswitch was connected as it was built.
class CaptureMidiButton : public ToggleButton {
    Q_OBJECT
public:
    // w_root: the object (offering MidiCaptureTarget) told of every captured message while down.
    explicit CaptureMidiButton(QObject* w_root = nullptr, QWidget* parent = nullptr);

    QPointer<QObject> w_root;
    MainApp* app = nullptr;
    int subtext_size = 0;  // pixels, the second line's font size

    // Enabled state, decided once from the hub's footswitch button, and the caption.
    void on_kv_post();
    void on_state(const QString& state);
    // "Capture MIDI", with "(not connected)" under it while disabled, in the current language.
    void reset_label() override;

private:
    bool connected_ = false;
    QMetaObject::Connection observer_;
};

// One selector of a footswitch function, with a bar in its colour. The buttons of one group
// (by default "midi_mapper_functions") are a radio group: a button going down puts the group's
// others up, and a touch on the one that is down does nothing at all.
class MidiMapperFunctionButton : public ToggleButton {
    Q_OBJECT
public:
    static inline const QString GROUP = QStringLiteral("midi_mapper_functions");

    MidiMapperFunctionButton(const QString& f_, const QColor& bar_color, QWidget* parent = nullptr);
    ~MidiMapperFunctionButton() override;

    QString f_;
    QColor bar_color() const { return bar_color_; }
    void set_bar_color(const QColor& color);
    QString group() const { return group_; }
    void set_group(const QString& group) { group_ = group; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void on_state(const QString& state);
    QColor bar_color_;
    QString group_ = GROUP;
    bool swallowing_ = false;  // a touch on the down button, consumed until it ends
};

// A cell of the mapping grid: its code's caption, and every footswitch function mapped to it as a
// band of its colour around the lower right corner (the first function innermost).
class MidiMapperMatrixButton : public Button {
    Q_OBJECT
public:
    explicit MidiMapperMatrixButton(const QString& text = QString(), std::optional<int> note = std::nullopt,
                                    QWidget* parent = nullptr);

    std::optional<int> note;
    const std::vector<std::string>& strip_list() const { return strip_list_; }
    void set_strip_list(std::vector<std::string> list);
    void append_strip(const std::string& f_);
    void remove_strip(const std::string& f_);
    // (position, colour) of each band, outermost first; a function without a colour has no band.
    const std::vector<std::pair<int, QColor>>& internal_strips() const { return internal_strips_; }

    void update_strips();
    // Legs of the triangle at position i: 10 dp x (i + 2) - 1.
    static double triangle_leg(int position);

protected:
    void paintEvent(QPaintEvent* e) override;
    // The caption is 14 dp, smaller in a cell too narrow for it (a narrow window), never drawn
    // over the neighbouring cells.
    void resizeEvent(QResizeEvent* e) override;

private:
    void fit_text();
    std::vector<std::string> strip_list_;
    std::vector<std::pair<int, QColor>> internal_strips_;
};

// An inert dark cell that pads the grid's rows: no text, no press.
class MidiMapperMatrixFiller : public QWidget {
    Q_OBJECT
public:
    explicit MidiMapperMatrixFiller(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// The colour of a footswitch function's marks, from COLOR_TO_FUNCTION_MAPPING; none for another name.
std::optional<QColor> function_color(const std::string& f_);

}  // namespace rvx
