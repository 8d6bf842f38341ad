// The form inputs on real events: the one insertion filter on every path the user inserts by,
// text set by code, masking, Enter, the check input, and the mixin over the real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "appcode/forms/inputs.h"
#include "appcode/forms/mixins.h"
#include "support/test_support.h"
#include "widgets/widget_fixture.h"

using namespace rvx;
using rvx::test::WidgetTest;

namespace {

// Each path is one bit, so a case can name the set of paths it applies to and the loops test
// membership with a bitwise and. AllPaths is the sum 1 + 2 + 4 + 8 + 16 and has to grow with a new
// path.
enum Path : unsigned {
    Typing = 1,
    PasteShortcut = 2,
    PasteMenu = 4,
    Drop = 8,
    InputMethod = 16,
    AllPaths = 31,
    AtCursor = Typing | PasteShortcut | PasteMenu | InputMethod,  // a drop ignores the selection
};

const char* path_name(Path p) {
    switch (p) {
    case Typing: return "typing";
    case PasteShortcut: return "Ctrl+V";
    case PasteMenu: return "context menu paste";
    case Drop: return "drop";
    case InputMethod: return "input-method commit";
    default: return "?";
    }
}

// One key press whose text is the whole insertion (as a compose key or a keyboard layout sends it).
void type(QWidget* w, const QString& text) {
    // The event carries the whole text at once, so the filter sees one insertion of several
    // characters. QTest::keyClicks would send one event per character, and "1a" would then be
    // judged as two insertions, the first of them accepted.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// This returns void because the ASSERT macros need it. A failed assertion leaves just this
// function, and the calling test runs on to its own check.
void paste_by_menu(QLineEdit* input) {
    const QPoint at = input->rect().center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, input->mapToGlobal(at));
    QApplication::sendEvent(input, &e);
    // The menu does not have to be there when the event returns, so the wait looks for it again on
    // each round. The lambda writes to this variable, which then holds the visible menu for the
    // steps below.
    QMenu* menu = nullptr;
    ASSERT_TRUE(rvx::test::wait_until([&] {
        menu = input->findChild<QMenu*>();
        return menu && menu->isVisible();
    }));
    // The action is found by the start of its text, since the shortcut can follow the name. The
    // search relies on the untranslated English menu text.
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith("&Paste")) paste = a;
    ASSERT_NE(paste, nullptr);
    ASSERT_TRUE(paste->isEnabled());
    // The click goes to the place of the entry in the open menu, so the paste takes the way a
    // user's click takes, and the menu closes behind it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
    rvx::test::process_events();
}

void drop(QLineEdit* input, const QString& text) {
    // The events below just borrow this data, so it has to live until the drop has been handled.
    // The unique_ptr then frees it at the end of the function.
    auto mime = std::make_unique<QMimeData>();
    mime->setText(text);
    // A line edit inserts dropped text at the point of the drop, not at its cursor. Aiming at the
    // middle of the cursor rectangle makes the two agree, so the same case rows can serve for this
    // path.
    const QPointF at = input->inputMethodQuery(Qt::ImCursorRectangle).toRectF().center();
    // Enter, move and drop are sent in the order of a real drag.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(input, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(input, &move);
    QDropEvent dropped(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(input, &dropped);
}

// A commit with no pre-edit before it, as an input method sends for text that was not composed in
// the input.
void commit(QWidget* w, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// Performs one insertion by exactly one path. The two paste paths fill the clipboard right before
// use, since it is shared by the whole process and still holds the text of the previous case. A
// combined mask such as AllPaths falls through to the default and inserts nothing.
void insert_by(Path path, QLineEdit* input, const QString& text) {
    switch (path) {
    case Typing: type(input, text); break;
    case PasteShortcut:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        break;
    case PasteMenu:
        QGuiApplication::clipboard()->setText(text);
        paste_by_menu(input);
        break;
    case Drop: drop(input, text); break;
    case InputMethod: commit(input, text); break;
    default: break;
    }
}

const QString kSuperscriptTwo = QString(QChar(0x00B2));
const QString kArabicIndic30 = QString(QChar(0x0663)) + QChar(0x0660);
const QString kBoldZero = QString::fromUcs4(U"\U0001D7CE");
const QString kBoldOne = QString::fromUcs4(U"\U0001D7CF");
const QString kEmoji = QString::fromUcs4(U"\U0001F3B8");

// Gives each test a fresh window with one number input and one text input, limited to 3 digits and
// 64 characters. Within a test the same two inputs serve all cases, so each case has to set its
// own starting text.
class FormInputs : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(400, 120);
        // The layout belongs to the window, and adding the inputs makes them its children. The
        // window therefore deletes them, and the raw pointers below are not to be deleted by hand.
        auto* layout = new QVBoxLayout(window.get());
        number = new FormNumberInput("tempo_normal");
        text = new FormTextInput("name");
        layout->addWidget(number);
        layout->addWidget(text);
        // The window is shown before a test sends events, because the cursor rectangle, the menu
        // position and the focus depend on a laid-out, visible widget.
        rvx::test::show_and_wait(window.get());
    }
    std::unique_ptr<QWidget> window;
    FormNumberInput* number = nullptr;
    FormTextInput* text = nullptr;
};

}  // namespace

TEST_F(FormInputs, OneFilterOnEveryInsertionPath) {
    struct Case {
        const char* what;
        bool number;
        QString text;
        int selection_start;  // the cursor when nothing is selected
        int selection_length;
        QString insertion;
        QString result;
        // It stands last so that a row may leave it out and run on all five paths.
        unsigned paths = AllPaths;
    };
    const QString a64(64, 'a');
    // The room is counted after the selection is taken out. "9" over all of "300" has room for 3,
    // and replacing one of 64 characters leaves room for 1, so "xyz" gives "x" and 10 + 1 + 53 =
    // 64. Text behind the cursor counts too: "2024" in front of "1" keeps "20" and gives "201". A
    // refused letter still removes the selection, so "300" with its zeros selected becomes "3".
    const Case cases[] = {
        {"a digit into 12", true, "12", 2, 0, "5", "125"},
        {"a digit into a full input", true, "125", 3, 0, "1", "125"},
        {"a letter", true, "12", 2, 0, "a", "12"},
        {"a minus sign", true, "", 0, 0, "-", ""},
        {"a point", true, "1", 1, 0, ".", "1"},
        {"a blank", true, "1", 1, 0, " ", "1"},
        {"a superscript two", true, "", 0, 0, kSuperscriptTwo, ""},
        {"2024 cut to fit", true, "", 0, 0, "2024", "202"},
        {"a digit and a letter refused whole", true, "", 0, 0, "1a", ""},
        {"34 behind 7", true, "7", 1, 0, "34", "734"},
        {"2024 before 1 keeps its first two", true, "1", 0, 0, "2024", "201"},
        {"12 behind the first 1 of 11", true, "11", 1, 0, "12", "111"},
        {"Arabic-Indic digits", true, "", 0, 0, kArabicIndic30, kArabicIndic30},
        {"digits outside the BMP, cut by characters", true, "1", 1, 0, kBoldOne + kBoldZero + kBoldOne,
         "1" + kBoldOne + kBoldZero},
        {"9 over all of 300", true, "300", 0, 3, "9", "9", AtCursor},
        {"a refused letter still takes the selection out", true, "300", 1, 2, "a", "3", AtCursor},
        {"70 characters into an empty text input", false, "", 0, 0, QString(70, 'b'), QString(64, 'b')},
        {"a character into 64", false, a64, 64, 0, "b", a64},
        {"a pair is never split", false, QString(63, 'a'), 63, 0, kEmoji + kEmoji, QString(63, 'a') + kEmoji},
        {"replacing one of 64", false, a64, 10, 1, "xyz", QString(10, 'a') + "x" + QString(53, 'a'), AtCursor},
        {"anything passes the text input", false, "x", 1, 0, "-5,0 " + kEmoji, "x-5,0 " + kEmoji},
    };
    for (const Path path : {Typing, PasteShortcut, PasteMenu, Drop, InputMethod}) {
        for (const auto& c : cases) {
            if (!(c.paths & path)) continue;
            // The cast gives both branches a common type, since a number input and a text input
            // pointer do not convert to one another.
            FormLineInput* input = c.number ? static_cast<FormLineInput*>(number) : text;
            // Setting the text by code does not go through the cut, so a case can start from any
            // text, and it also wipes what the case before left behind.
            input->set_text(c.text);
            if (c.selection_length)
                input->setSelection(c.selection_start, c.selection_length);
            else
                input->setCursorPosition(c.selection_start);
            insert_by(path, input, c.insertion);
            EXPECT_EQ(input->text(), c.result) << c.what << " by " << path_name(path);
        }
    }
}

TEST_F(FormInputs, PastedLineFeedsBecomeBlanks) {
    QGuiApplication::clipboard()->setText("Gig\r\n1\nlive");
    text->set_text("");
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text->text(), "Gig 1 live");
    // The number input refuses this paste as a whole. The line feed is no digit, and neither is
    // the blank it would become, so not even the leading 1 is kept.
    QGuiApplication::clipboard()->setText("1\n2");
    number->set_text("");
    QTest::keyClick(number, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(number->text(), "");
}

TEST_F(FormInputs, ARefusedKeyKeepsTheUndoHistory) {
    number->set_text("");
    QTest::keyClicks(number, "12");
    // The refused letter must leave no step of its own in the history. If it did, the undo below
    // would take back that step and the text would stay "12".
    QTest::keyClick(number, Qt::Key_A);
    EXPECT_EQ(number->text(), "12");
    QTest::keyClick(number, Qt::Key_Z, Qt::ControlModifier);  // the typing is undone as one step
    EXPECT_EQ(number->text(), "");
}

// Before: an insertion the filter cut rewrote the whole text, which cleared Qt's undo history
// (type 1, paste 2345: 123, and Ctrl+Z did nothing). Now undo and redo treat it as the insertion of
// what was kept, by the same path.
TEST_F(FormInputs, ACutInsertionIsUndoneAndRedoneLikeAnyOther) {
    // kept is the part of insertion that the filter lets through. Inserting kept directly needs no
    // cut, so it serves as the pattern that undo and redo of the cut insertion are measured
    // against.
    struct Case {
        const char* what;
        bool number;
        QString typed;
        int selection_start;  // the cursor when nothing is selected
        int selection_length;
        QString insertion;
        QString kept;
        QString result;
        unsigned paths = AllPaths;
    };
    const QString a62(62, 'a');
    // The room decides kept: behind "1" there is room for 3 - 1 = 2, so "2345" gives "23", and
    // behind 62 letters "xyz" gives "xy". The line feed row leaves typing out, because a line edit
    // does not take a key press as text when that text starts with a control character.
    const Case cases[] = {
        {"2345 behind a typed 1", true, "1", 1, 0, "2345", "23", "123"},
        {"2024 over 00 of 300", true, "300", 1, 2, "2024", "20", "320", AtCursor},
        {"a refused letter over 00 of 300", true, "300", 1, 2, "a", "", "3", AtCursor},
        {"line feeds", false, "Gig", 3, 0, "\n1\nlive", " 1 live", "Gig 1 live", AllPaths & ~Typing},
        {"xyz behind 62 characters", false, a62, 62, 0, "xyz", "xy", a62 + "xy"},
    };
    for (const Path path : {Typing, PasteShortcut, PasteMenu, Drop, InputMethod}) {
        for (const auto& c : cases) {
            if (!(c.paths & path)) continue;
            FormLineInput* input = c.number ? static_cast<FormLineInput*>(number) : text;
            // The starting text is typed with real keys after the input is emptied, so it is part
            // of the undo history. Setting it by code would leave nothing before the insertion to
            // go back to.
            const auto insert = [&](const QString& insertion) {
                input->set_text("");
                QTest::keyClicks(input, c.typed);
                if (c.selection_length)
                    input->setSelection(c.selection_start, c.selection_length);
                else
                    input->setCursorPosition(c.selection_start);
                // With nothing kept there is nothing to insert, and the equal edit is the plain
                // removal of the selection, which the Delete key does.
                if (!insertion.isEmpty())
                    insert_by(path, input, insertion);
                else
                    QTest::keyClick(input, Qt::Key_Delete);
            };
            const std::string what = std::string(c.what) + " by " + path_name(path);
            insert(c.kept);  // what the same edit gives when nothing needs cutting
            ASSERT_EQ(input->text(), c.result) << what;
            QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
            // The text after the undo is recorded and not written into the table. How far one undo
            // goes back, for instance whether a key joins the typing before it, is left to Qt and
            // may differ between paths.
            const QString undone = input->text();

            insert(c.insertion);
            EXPECT_EQ(input->text(), c.result) << what;
            QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(input->text(), undone) << what;
            // Without this check the test could pass when undo does nothing in both runs, since
            // the two texts would then be equal as well.
            EXPECT_NE(input->text(), c.result) << what;
            QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(input->text(), c.result) << what;
        }
    }
}

TEST_F(FormInputs, TextSetByCodeIsNeverCutAndTakesNothingMore) {
    // The emoji is one character of two units, so the string has 71 units but 70 characters. The
    // warning checked below has to name 70, which shows that the limit is counted in characters.
    const QString long_name = QString(69, 'n') + kEmoji;  // 70 characters
    std::string warnings;
    {
        // The output is captured just within this block, and the text is copied out before the
        // capture ends, so that later failures can print to the real stderr.
        rvx::test::StderrCapture err;
        text->set_text(long_name);
        number->setText("1234");  // through the input's own setText
        warnings = err.text();
    }

    EXPECT_EQ(text->text(), long_name);
    EXPECT_TRUE(text->over_limit());
    EXPECT_EQ(number->text(), "1234");
    EXPECT_TRUE(number->over_limit());
    const QStringList lines = QString::fromStdString(warnings).split('\n', Qt::SkipEmptyParts);
    // Two lines for two inputs: each text that is too long is reported once, although it was set
    // by a different function on each input.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "FormTextInput \"name\": a text of 70 characters was set, more than its 64; kept whole, "
                        "nothing more can be typed");
    EXPECT_TRUE(lines[1].startsWith("FormNumberInput \"tempo_normal\": a text of 4 characters"));

    // The cursor goes to the end with nothing selected. A selection would make room when it is
    // replaced, and the refusals below would then prove nothing about the limit.
    text->end(false);
    type(text, "x");
    commit(text, "x");
    EXPECT_EQ(text->text(), long_name);
    // One Backspace takes out the whole emoji, both of its units. The 69 characters left are still
    // more than 64, so deleting works while the input is over its limit.
    QTest::keyClick(text, Qt::Key_Backspace);  // deleting still works
    EXPECT_EQ(text->text(), QString(69, 'n'));
    text->set_text("short");
    EXPECT_FALSE(text->over_limit());

    // Before: undoing the deletion refused the character it brought back, Qt kept the undone text
    // anyway and from then on let every key in ("1234ab" in a number input).
    number->end(false);
    QTest::keyClick(number, Qt::Key_Backspace);
    QTest::keyClick(number, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(number->text(), "123");  // the filter cuts an undo too
    // The two keys are refused for different reasons: "a" is no digit, and "4" finds three
    // characters already there. Both show that the filter is still at work after the cut undo.
    QTest::keyClicks(number, "a4");
    EXPECT_EQ(number->text(), "123");
}

TEST_F(FormInputs, PasswordIsMasked) {
    text->set_password(true);
    text->set_text("");
    QTest::keyClicks(text, "s3cret");
    EXPECT_EQ(text->text(), "s3cret");
    EXPECT_FALSE(text->displayText().contains("s3cret"));
    // The mask shows one sign for each character of the six typed, so its length follows the text
    // while the content stays hidden.
    EXPECT_EQ(text->displayText().size(), 6);
    QGuiApplication::clipboard()->setText(QString(70, 'b'));
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    // The six characters typed leave 64 - 6 = 58 of the 70 pasted ones.
    EXPECT_EQ(text->text(), "s3cret" + QString(58, 'b'));  // cut to fit, masked or not
    EXPECT_TRUE(text->inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhHiddenText);
}

TEST_F(FormInputs, InputMethodHintsAndEnterTakesTheFocusAway) {
    EXPECT_TRUE(number->inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhDigitsOnly);
    EXPECT_TRUE(text->inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhNoPredictiveText);
    window->activateWindow();
    // A widget has the focus just while its window is active, so without this wait the hasFocus
    // check below could fail for reasons outside the inputs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (FormLineInput* input : {static_cast<FormLineInput*>(number), static_cast<FormLineInput*>(text)}) {
        input->setFocus();
        ASSERT_TRUE(input->hasFocus());
        QTest::keyClick(input, Qt::Key_Return);
        EXPECT_FALSE(input->hasFocus()) << input->name().toStdString();
    }
}

TEST_F(FormInputs, InputMethodCompositionEndsInTheFilter) {
    // What an on-screen or composing keyboard sends: a pre-edit shown in the input, then its commit.
    for (auto [input, preedit, committed, result] :
         {std::tuple<FormLineInput*, QString, QString, QString>{text, "G", "Gig 1", "Gig 1"},
          std::tuple<FormLineInput*, QString, QString, QString>{number, "a", "a", ""},
          std::tuple<FormLineInput*, QString, QString, QString>{number, "1", "1234", "123"}}) {
        input->set_text("");
        QInputMethodEvent composing(preedit, {});
        QApplication::sendEvent(input, &composing);
        // A pre-edit is displayed but is not part of text(), so even the letter "a" in the number
        // input changes nothing yet. The filter decides when the commit arrives: "a" is refused,
        // and "1234" is cut to "123".
        EXPECT_EQ(input->text(), "");
        commit(input, committed);
        EXPECT_EQ(input->text(), result);
    }
}

TEST_F(WidgetTest, CheckInputMarksItsState) {
    QWidget window;
    auto* check = new FormCheckboxInput(&window);
    check->set_name("is_cover");
    rvx::test::show_and_wait(&window);
    QSignalSpy changes(check, &FormCheckboxInput::state_changed);
    EXPECT_EQ(check->state(), "normal");
    EXPECT_EQ(check->text(), "");
    rvx::test::tap(check, check->rect().center());
    EXPECT_EQ(check->state(), "down");
    EXPECT_EQ(check->text(), "X");
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(check->state(), "normal");
    EXPECT_EQ(check->text(), "");
    check->set_state("down");  // by code, as a form fill does
    EXPECT_EQ(check->text(), "X");
    check->set_state("down");
    // The tap, the click and the first set_state each change the state and give one signal. The
    // second "down" finds the state already there and gives none, so the count is 3 and not 4.
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(check->size(), QSize(36, 36));
}

// While down the check input shows the pressed face, not only its mark.
TEST_F(WidgetTest, CheckInputShowsThePressedFaceWhileDown) {
    QWidget window;
    auto* check = new FormCheckboxInput(&window);
    rvx::test::show_and_wait(&window);
    // The image is drawn anew at each call, so no event has to be processed between a state change
    // and the look at it. The point lies 4 pixels from the left edge, at half of the 36 pixel
    // height.
    const auto face = [&] { return check->grab().toImage().pixelColor(4, 18); };
    const QColor normal = face();
    check->set_state("down");
    const QColor down = face();
    EXPECT_NE(down, normal);
    // Blue has to exceed red by more than 100, so a face that is just a little darker or greyer
    // does not pass, even though it differs from the normal one.
    EXPECT_GT(down.blue(), down.red() + 100) << "the blue pressed face";
    check->set_state("normal");
    EXPECT_EQ(face(), normal);
}

// required -> optional -> required: the colour of the moment each time, on whatever text the label
// shows; a label whose required never changed keeps the plain colour and text.
TEST_F(WidgetTest, FormLabelMarksRequiredFieldsInColour) {
    const QColor white = QColor(Qt::white), red = QColor(0xFF, 0x66, 0x66), grey = QColor(0x66, 0x66, 0x66);
    FormLabel label;
    label.bind_text("name");
    QSignalSpy changes(&label, &FormLabel::required_changed);
    EXPECT_EQ(label.text(), "name");
    EXPECT_EQ(label.text_style().color, white);
    // A new label already counts as not required, so this call changes nothing and the plain white
    // stays. Grey marks a field that was required before and is so no longer.
    label.set_required(false);
    EXPECT_EQ(label.text_style().color, white) << "no change, no mark";
    struct Step {
        bool required;
        QColor color;
    };
    for (const Step& s : {Step{true, red}, Step{false, grey}, Step{true, red}, Step{true, red}, Step{false, grey}}) {
        label.set_required(s.required);
        EXPECT_EQ(label.text_style().color, s.color) << "required " << s.required;
        EXPECT_EQ(label.text(), "name") << "the text is never wrapped";
    }
    // Of the five steps the fourth repeats the true of the third and gives no signal, and neither
    // did the earlier set_required(false) on the new label. That leaves 4.
    EXPECT_EQ(changes.count(), 4);
    label.set_required(true);
    // The colour belongs to the label's style and not to its text, so replacing the text does not
    // lose the mark.
    label.set_text("password");  // a new text, as a language switch brings
    EXPECT_EQ(label.text_style().color, red);
    EXPECT_EQ(label.shown_text(), "password");
    EXPECT_GE(label.minimumHeight(), 36);
    EXPECT_TRUE(label.text_style().markup);
    EXPECT_EQ(label.text_style().font_size, 18);
}

TEST_F(WidgetTest, FormHeaderIsAsTallAsItsTextOverABlueRule) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* header = new LabelFormHeader("Edit song");
    column->addWidget(header);
    column->addStretch(1);
    window.resize(400, 300);
    rvx::test::show_and_wait(&window);
    EXPECT_EQ(header->width(), 400 - column->contentsMargins().left() - column->contentsMargins().right());
    // The column is 300 high, and the stretch below the header takes the spare height. A header
    // that grew with the window instead would go past 60.
    EXPECT_LT(header->height(), 60);
    EXPECT_GE(header->height(), 22);
    const QImage image = header->grab().toImage();
    // The rule is looked for in the lowest pixel row, close to the right edge, so it has to run on
    // beyond the end of the short title.
    EXPECT_EQ(image.pixelColor(header->width() - 2, header->height() - 1), QColor(0x2F, 0xA7, 0xD4));
    EXPECT_TRUE(header->text_style().bold);
    // A title too long for one line wraps and the header grows with it.
    const int one_line = header->height();
    header->set_text("A title far too long to stand on one line of a small popup window");
    // The new height arrives through a layout request that is handled in the event loop. Read
    // before this call, the height could still be that of one line.
    rvx::test::process_events();
    EXPECT_GT(header->height(), one_line);
}

TEST_F(FormInputs, MixinOverTheRealInputs) {
    // The mixin needs nothing but its two members set, the table of inputs and the record, so an
    // empty struct stands in for a popup here.
    struct LoginLikeForm : PopupFormMixin {};
    // These two are children of the window without being in its layout, and the window deletes
    // them along with the others.
    auto* cover = new FormCheckboxInput(window.get());
    auto* password = new FormTextInput("password", window.get());
    password->set_password(true);
    LoginLikeForm form;
    form.inputs = {
        {"name", {.type = FieldKind::text, .input = text, .required = true}},
        {"is_cover", {.type = FieldKind::boolean, .input = cover}},
        {"tempo_normal", {.type = FieldKind::integer, .input = number, .required = true, .limits = FieldLimits{30, 300}}},
        {"password", {.type = FieldKind::text, .input = password, .required = true, .password = true}},
    };
    form.data = Json{{"name", "Gig 1"}, {"is_cover", true}, {"tempo_normal", 120}, {"password", nullptr}};
    form.fill_form_with_initial_data();
    EXPECT_EQ(number->text(), "120");
    EXPECT_EQ(cover->text(), "X");
    // The null in the record left the password input empty, so it is the one field that fails. The
    // other required fields were filled by the record, and 120 lies within 30 to 300.
    EXPECT_EQ(form.form_have_errors(), (Json{{"password", "required"}}));
    password->setFocus();
    QTest::keyClicks(password, "pw");
    // The input is full with "120", so typed digits would be refused. With all of it selected the
    // first key replaces the text, and "30" fits and meets the lower limit exactly.
    number->selectAll();
    QTest::keyClicks(number, "30");
    EXPECT_TRUE(form.form_have_errors().empty());
    // The values come out typed and in the order of the table: true from the check input's state,
    // 30 as a number from the text, and the password in plain text although the input shows it
    // masked.
    EXPECT_EQ(form.clean_form_values().dump(),
              R"({"name":"Gig 1","is_cover":true,"tempo_normal":30,"password":"pw"})");
}


