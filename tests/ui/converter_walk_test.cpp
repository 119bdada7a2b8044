// The converter screen driven as a person drives it: a seeded random walk of clicks, keys and
// wheel turns through the real QML, held after every step against a model of the screen built
// on the converter's rules as they are written down apart (support/converter_rules.h).

#include "app_window.h"
#include "shared/accessible_cover.h"
#include "support/converter_rules.h"
#include "support/seeded_walk.h"

#include <QAnimationDriver>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWheelEvent>
#include <array>
#include <sstream>
#include <tuple>

namespace mensurio::testing {
namespace {

// Animations run some fifty times faster, so that a walk can open a thousand panels; the walk
// still waits for each slide to end, as a person would.
class FastAnimationClock : public QAnimationDriver
{
public:
    FastAnimationClock()
    {
        m_ticks.setInterval(1);
        QObject::connect(&m_ticks, &QTimer::timeout, this, [this] {
            m_elapsed += 50;
            advance();
        });
        install();
    }
    ~FastAnimationClock() override { uninstall(); }
    qint64 elapsed() const override { return m_elapsed; }

protected:
    void start() override
    {
        m_ticks.start();
        QAnimationDriver::start();
    }
    void stop() override
    {
        m_ticks.stop();
        QAnimationDriver::stop();
    }

private:
    QTimer m_ticks;
    qint64 m_elapsed = 0;
};

// A control of the converter screen that can have the keys, or the panel that has them.
struct Control
{
    enum Kind { parking, settings, segment, unitButton, valueField, key, picker, drawer };
    Kind kind = parking;
    int index = 0;

    friend bool operator==(const Control &, const Control &) = default;
};

std::string describe(const Control &control)
{
    static constexpr std::array<const char *, 8> kinds { "nothing",    "Settings",  "segment",
                                                         "unit",       "value",     "key",
                                                         "the picker", "the drawer" };
    std::string text = kinds[control.kind];
    if (control.kind == Control::segment)
        text += control.index == 0 ? " Mass" : " Length";
    else if (control.kind == Control::unitButton || control.kind == Control::valueField)
        text += " of row " + std::to_string(control.index);
    else if (control.kind == Control::key)
        text += " " + std::string(ConverterRules::keyLabels[control.index]);
    return text;
}

// The screen as a person sees it: the rules' state, which control has the keys and how it got
// them, and the panel that is open. Each action is what the screen does with a click or a key.
class ConverterScreenModel
{
public:
    // After the first frame the input row's field has the focus, and so it is the active one.
    ConverterScreenModel() { moveFocus({ Control::valueField, 0 }, false); }

    const ConverterRules &rules() const { return m_rules; }
    const Control &focus() const { return m_focus; }
    bool focusByKeyboard() const { return m_byKeyboard; }
    bool pickerOpen() const { return m_pickerRow >= 0; }
    int pickerRow() const { return m_pickerRow; }
    int wheelIndex() const { return m_wheelIndex; }
    bool drawerOpen() const { return m_drawerOpen; }
    const std::string &clipboard() const { return m_clipboard; }
    Field shownField(int row) const { return { m_rules.shown(), row }; }

    void clickKey(int key) { m_rules.key(ConverterRules::keyLabels[key]); }
    // A click gives the field the focus, and so makes it the active one, even where Tab had
    // brought the focus to it already; it leaves a caret where it lands (the field tells where:
    // that is its text's layout, not a rule of the converter), and a caret that moved
    // recomputes the other rows of the active field's category.
    void clickValue(int row, int caret)
    {
        if (m_focus == Control { Control::valueField, row } && m_byKeyboard)
            press(row);
        moveFocus({ Control::valueField, row }, false);
        m_rules.select(shownField(row), caret, caret);
    }
    // The category's segment: the other one switches; the one shown changes nothing. A value
    // field whose handle has the focus lets it go, as its row shows another category's field
    // now; one that Tab only passed through keeps the keys, as a segment with them does.
    void chooseCategory(Category category)
    {
        if (category == m_rules.shown())
            return;
        if (m_focus.kind == Control::valueField && m_rules.hasFocus(shownField(m_focus.index)))
            moveFocus({ Control::parking }, false);
        m_rules.showCategory(category);
    }
    // Tab and Shift+Tab go round the controls in reading order; from nowhere in particular,
    // Tab starts at the first and Shift+Tab at the last.
    void tab(int step)
    {
        const auto order = tabOrder();
        const auto count = static_cast<int>(order.size());
        const auto at
            = static_cast<int>(std::find(order.begin(), order.end(), m_focus) - order.begin());
        const int next = at == count ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
        moveFocus(order[next], true);
    }
    // Space, Return or Enter on the control that has the keys presses it; on a value field that
    // makes it the active one.
    void pressFocused()
    {
        switch (m_focus.kind) {
        case Control::settings:
            openPanel({ Control::drawer });
            m_drawerOpen = true;
            break;
        case Control::segment:
            chooseCategory(m_focus.index == 0 ? Category::mass : Category::length);
            break;
        case Control::unitButton:
            openPicker(m_focus.index);
            break;
        case Control::valueField:
            press(m_focus.index);
            break;
        case Control::key:
            clickKey(m_focus.index);
            break;
        default:
            break;
        }
    }
    // An arrow on a segment moves the keys to the other one and chooses it, as in a group of
    // radio buttons; on a keypad key it moves them as in the grid, kept inside it, with the
    // reset key right of the last column and the first row's last key left of it. Elsewhere an
    // arrow does nothing (a value field's caret moves, which reports nothing).
    void arrow(int across, int down)
    {
        if (m_focus.kind == Control::segment) {
            const Control other { Control::segment, 1 - m_focus.index };
            moveFocus(other, true);
            chooseCategory(other.index == 0 ? Category::mass : Category::length);
        } else if (m_focus.kind == Control::key) {
            moveFocus({ Control::key, keyBeside(m_focus.index, across, down) }, true);
        }
    }
    void clickSettings()
    {
        openPanel({ Control::drawer });
        m_drawerOpen = true;
    }
    void openPicker(int row)
    {
        openPanel({ Control::picker });
        m_pickerRow = row;
        m_pickerCategory = m_rules.shown();
        m_wheelIndex = m_rules.unitIndex(shownField(row));
    }
    // The wheel moves one unit, and each unit it comes to is the row's unit at once; at either
    // end it stays.
    void turnWheel(int step)
    {
        const int turned = std::clamp(m_wheelIndex + step, 0, ConverterRules::rows - 1);
        if (turned == m_wheelIndex)
            return;
        m_wheelIndex = turned;
        m_rules.pickUnit({ m_pickerCategory, m_pickerRow }, turned);
    }
    // Closing the picker or the drawer changes nothing and gives the keys back to the control
    // that had them, the way it had come by them: a value field that had been clicked or pressed
    // is the active one again, one that Tab only passed through is not. So a picker that closes
    // while the active field is the hidden category's leaves it there.
    void closePanel()
    {
        m_pickerRow = -1;
        m_drawerOpen = false;
        moveFocus(m_kept, m_keptByKeyboard);
    }
    // Ctrl+C: the value whose field has the keys, or else the active row's when it is shown
    // (the walk leaves no text selected).
    void copy()
    {
        if (m_focus.kind == Control::valueField)
            m_clipboard = m_rules.value(shownField(m_focus.index)).text;
        else if (const auto active = m_rules.active();
                 active && active->category == m_rules.shown())
            m_clipboard = m_rules.value(*active).text;
    }

private:
    static std::vector<Control> tabOrder()
    {
        std::vector<Control> order { { Control::settings },
                                     { Control::segment, 0 },
                                     { Control::segment, 1 } };
        for (int row = 0; row < ConverterRules::rows; ++row) {
            order.push_back({ Control::unitButton, row });
            order.push_back({ Control::valueField, row });
        }
        for (int key = 0; key < static_cast<int>(ConverterRules::keyLabels.size()); ++key)
            order.push_back({ Control::key, key });
        return order;
    }

    // The keypad's labels in their grid, by the index of their label; 12 is the reset key.
    static int keyBeside(int key, int across, int down)
    {
        constexpr int reset = 12;
        if (key == reset)
            return across < 0 ? 2 : reset;
        const int row = key / 3;
        const int column = key % 3;
        if (column + across > 2)
            return reset;
        return std::clamp(row + down, 0, 3) * 3 + std::clamp(column + across, 0, 2);
    }

    // The keys go to another control: a value field's handle hears that it lost them, and that
    // it gained them unless Tab brought them, which only passes through.
    void moveFocus(Control to, bool byKeyboard)
    {
        if (m_focus.kind == Control::valueField)
            m_rules.setFocus(shownField(m_focus.index), false);
        m_focus = to;
        m_byKeyboard = byKeyboard;
        if (to.kind == Control::valueField && !byKeyboard)
            m_rules.setFocus(shownField(to.index), true);
    }
    // A press makes the field the active one, as gaining the focus anew would.
    void press(int row)
    {
        m_rules.setFocus(shownField(row), false);
        m_rules.setFocus(shownField(row), true);
    }
    void openPanel(Control panel)
    {
        m_kept = m_focus;
        m_keptByKeyboard = m_byKeyboard;
        moveFocus(panel, false);
    }

    ConverterRules m_rules;
    Control m_focus;
    bool m_byKeyboard = false;
    Control m_kept;
    bool m_keptByKeyboard = false;
    int m_pickerRow = -1;
    Category m_pickerCategory = Category::mass;
    int m_wheelIndex = 0;
    bool m_drawerOpen = false;
    std::string m_clipboard;
};

class ConverterWalk : public AppWindow
{
protected:
    void SetUp() override
    {
        AppWindow::SetUp();
        ASSERT_TRUE(QTest::qWaitFor([&] { return need("valueField", row(0))->hasActiveFocus(); }))
            << "the input row took no focus after the first frame";
        QGuiApplication::clipboard()->clear();
    }

    // Walks the steps, or stops at the first disagreement with the model.
    void walk(std::uint64_t seed, int steps)
    {
        SeededWalk walk(seed);
        ConverterScreenModel model;
        for (int i = 0; i < steps; ++i) {
            takeStep(walk, model);
            if (const std::string found = disagreements(model); !found.empty()) {
                ADD_FAILURE() << walk.account() << found;
                return;
            }
        }
    }

    // One thing a person does on the screen, done on the window and on the model alike.
    void takeStep(SeededWalk &walk, ConverterScreenModel &model)
    {
        if (model.pickerOpen())
            return stepInPicker(walk, model);
        if (model.drawerOpen())
            return stepInDrawer(walk, model);
        const int row = walk.below(ConverterRules::rows);
        switch (walk.weighted({ 30, 10, 6, 6, 10, 5, 10, 4, 2, 1, 6 })) {
        case 0: {
            const int key = walk.below(static_cast<int>(ConverterRules::keyLabels.size()));
            walk.take("click " + describe({ Control::key, key }));
            click(need(QStringLiteral("key ")
                       + QString::fromUtf8(ConverterRules::keyLabels[key].data())));
            return model.clickKey(key);
        }
        case 1: {
            walk.take("click " + describe({ Control::valueField, row }));
            QQuickItem *field = need("valueField", this->row(row));
            QTest::mouseClick(view.get(), Qt::LeftButton, {},
                              field->mapToScene({ 1, field->height() / 2 }).toPoint());
            const int caret = clickedCaret(row, model);
            return model.clickValue(row, caret);
        }
        case 2:
            walk.take("click " + describe({ Control::unitButton, row }));
            click(need("unitButton", this->row(row)));
            model.openPicker(row);
            return waitForPicker(row, true);
        case 3: {
            const bool mass = walk.chance(50);
            walk.take(std::string("click ") + (mass ? "Mass" : "Length"));
            click(need(mass ? "segment Mass" : "segment Length"));
            return model.chooseCategory(mass ? Category::mass : Category::length);
        }
        case 4:
            walk.take("Tab");
            press(Qt::Key_Tab);
            return model.tab(1);
        case 5:
            walk.take("Shift+Tab");
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            return model.tab(-1);
        case 6:
        case 7: {
            static constexpr std::array keys { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter };
            const Qt::Key key = keys[walk.below(3)];
            walk.take(QKeySequence(key).toString().toStdString() + " on "
                      + describe(model.focus()));
            const Control pressed = model.focus();
            press(key);
            model.pressFocused();
            if (pressed.kind == Control::unitButton)
                waitForPicker(pressed.index, true);
            return;
        }
        case 10: {
            static constexpr std::array arrows { std::tuple { Qt::Key_Left, -1, 0 },
                                                 std::tuple { Qt::Key_Right, 1, 0 },
                                                 std::tuple { Qt::Key_Up, 0, -1 },
                                                 std::tuple { Qt::Key_Down, 0, 1 } };
            const auto [key, across, down] = arrows[walk.below(4)];
            walk.take(QKeySequence(key).toString().toStdString() + " on "
                      + describe(model.focus()));
            press(key);
            return model.arrow(across, down);
        }
        case 8:
            walk.take("Ctrl+C");
            press(Qt::Key_C, Qt::ControlModifier);
            return model.copy();
        case 9:
            walk.take("click Settings");
            click(need("settingsButton"));
            return model.clickSettings();
        }
    }
    void stepInPicker(SeededWalk &walk, ConverterScreenModel &model)
    {
        const int row = model.pickerRow();
        switch (walk.weighted({ 20, 20, 15, 15, 10, 10, 10 })) {
        case 0:
            walk.take("Up in the picker");
            press(Qt::Key_Up);
            return model.turnWheel(-1);
        case 1:
            walk.take("Down in the picker");
            press(Qt::Key_Down);
            return model.turnWheel(1);
        case 2:
        case 3: {
            const bool up = walk.chance(50);
            walk.take(up ? "a wheel notch up" : "a wheel notch down");
            turnWheel(up ? 120 : -120);
            return model.turnWheel(up ? -1 : 1);
        }
        case 4:
            walk.take("Escape in the picker");
            press(Qt::Key_Escape);
            break;
        case 5:
            walk.take("Return in the picker");
            press(Qt::Key_Return);
            break;
        default:
            walk.take("click the barrier above the picker");
            QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(view->width() / 2, 10));
            break;
        }
        model.closePanel();
        waitForPicker(row, false);
    }
    void stepInDrawer(SeededWalk &walk, ConverterScreenModel &model)
    {
        if (walk.chance(50)) {
            walk.take("Escape in the drawer");
            press(Qt::Key_Escape);
        } else {
            walk.take("click beside the drawer");
            QTest::mouseClick(view.get(), Qt::LeftButton, {},
                              QPoint(view->width() - 10, view->height() / 2));
        }
        model.closePanel();
    }

    // Where the click left the caret in the row's field, as its controller holds it: that is
    // the text's layout, not a rule of the converter. A click always leaves one.
    int clickedCaret(int row, const ConverterScreenModel &model)
    {
        const bool mass = model.rules().shown() == Category::mass;
        ConvertPageState &state = converter()->state();
        const TextRange caret
            = (mass ? state.massControllers() : state.lengthControllers())[row].value().selection;
        const int length = static_cast<int>(model.rules().value(model.shownField(row)).text.size());
        if (caret.start != caret.end || caret.start < 0 || caret.start > length)
            ADD_FAILURE() << "a click on row " << row << " left a selection of " << caret.start
                          << " to " << caret.end << ", not a caret";
        return caret.start;
    }

    QObject *picker(int row) const { return this->row(row)->findChild<QObject *>("unitPicker"); }
    // A panel takes the keys once it has slid in, and lets clicks through once it has gone.
    void waitForPicker(int row, bool open)
    {
        QDeadlineTimer deadline(5000);
        const auto done = [&] {
            QObject *shown = picker(row);
            return open ? shown && shown->property("opened").toBool()
                        : !shown || !shown->property("visible").toBool();
        };
        // The clock's ticks come every millisecond: no sleeping between the looks.
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!done())
            ADD_FAILURE() << "the picker of row " << row << (open ? " did not open" : " stayed");
    }
    void turnWheel(int angleDelta)
    {
        QQuickItem *wheel = need("wheel");
        const QPointF at = wheel->mapToScene({ wheel->width() / 2, wheel->height() / 2 });
        QWheelEvent event(at, view->mapToGlobal(at), {}, { 0, angleDelta }, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &event);
    }

    // What the window shows that the model does not, or "" when they agree.
    std::string disagreements(const ConverterScreenModel &model)
    {
        std::ostringstream out;
        const ConverterRules &rules = model.rules();
        ConvertPageModel *converter = this->converter();
        for (int row = 0; row < ConverterRules::rows; ++row) {
            const Field field = model.shownField(row);
            const QString unit = unitOf(row);
            const QString text = valueOf(row);
            if (unit.toStdString() != rules.symbol(field)
                || text.toStdString() != rules.value(field).text)
                out << "row " << row << " shows " << text.toStdString() << " " << unit.toStdString()
                    << ", expected " << rules.value(field).text << " " << rules.symbol(field)
                    << '\n';
            const bool inInk = need("valueField", this->row(row))->property("color").value<QColor>()
                == QColor(Qt::black);
            const auto active = rules.active();
            if (inInk != (active == field))
                out << "row " << row << (inInk ? " is" : " is not") << " shown as the active one\n";
        }
        compareState(out, converter->state(), rules);
        const int activeRow = rules.active() && rules.active()->category == rules.shown()
            ? rules.active()->row
            : -1;
        if (converter->activeRow() != activeRow)
            out << "active row " << converter->activeRow() << ", expected " << activeRow << '\n';
        for (const auto &[name, category] : { std::pair { "segment Mass", Category::mass },
                                              { "segment Length", Category::length } }) {
            const bool selected = need(name)->property("selected").toBool();
            if (selected != (rules.shown() == category)
                || need(name)->property("checked").toBool() != selected)
                out << name << (selected ? " is" : " is not") << " selected\n";
        }
        compareFocus(out, model);
        compareCover(out, model);
        if (QGuiApplication::clipboard()->text().toStdString() != model.clipboard())
            out << "the clipboard holds \"" << QGuiApplication::clipboard()->text().toStdString()
                << "\", expected \"" << model.clipboard() << "\"\n";
        return out.str();
    }
    // The hidden category's rows as well, with the selections that drive the recomputing.
    static void compareState(std::ostream &out, ConvertPageState &state,
                             const ConverterRules &rules)
    {
        for (const Category category : { Category::mass, Category::length }) {
            const bool mass = category == Category::mass;
            const auto &controllers = mass ? state.massControllers() : state.lengthControllers();
            const auto &units = mass ? state.massUnitIndex() : state.lengthUnitIndex();
            for (int row = 0; row < ConverterRules::rows; ++row) {
                const Field field { category, row };
                const TextFieldValue &value = controllers[row].value();
                const FieldValue held { value.text, value.selection.start, value.selection.end };
                if (held != rules.value(field) || units[row] != rules.unitIndex(field))
                    out << field << " holds " << held << " in unit " << units[row] << ", expected "
                        << rules.value(field) << " in unit " << rules.unitIndex(field) << '\n';
                if (&controllers[row] == state.activeController() && rules.active() != field)
                    out << field << " is the active field\n";
            }
        }
        if (rules.active() && state.activeController() == nullptr)
            out << "no field is active\n";
    }
    void compareFocus(std::ostream &out, const ConverterScreenModel &model)
    {
        QQuickItem *focused = view->activeFocusItem();
        const Control &expected = model.focus();
        QQuickItem *holder = nullptr;
        switch (expected.kind) {
        case Control::parking:
            holder = need("focusParking");
            break;
        case Control::settings:
            holder = need("settingsButton");
            break;
        case Control::segment:
            holder = need(expected.index == 0 ? "segment Mass" : "segment Length");
            break;
        case Control::unitButton:
            holder = need("unitButton", row(expected.index));
            break;
        case Control::valueField:
            holder = need("valueField", row(expected.index));
            break;
        case Control::key:
            holder = need(QStringLiteral("key ")
                          + QString::fromUtf8(ConverterRules::keyLabels[expected.index].data()));
            break;
        case Control::picker:
            holder = need("wheel");
            break;
        case Control::drawer:
            holder = need("drawerPanel");
            break;
        }
        const bool inPanel = expected.kind == Control::picker || expected.kind == Control::drawer;
        if (focused == nullptr || (inPanel ? !holder->isAncestorOf(focused) : focused != holder)) {
            out << "the keys are with "
                << (focused ? focused->objectName().toStdString() : "nothing") << " ("
                << (focused ? focused->metaObject()->className() : "") << "), expected "
                << describe(expected) << '\n';
            return;
        }
        if (expected.kind == Control::valueField && ringShown(holder) != model.focusByKeyboard())
            out << describe(expected) << (model.focusByKeyboard() ? " shows no" : " shows a")
                << " focus ring\n";
        if (model.pickerOpen()) {
            const int index = need("wheel")->property("currentIndex").toInt();
            if (index != model.wheelIndex())
                out << "the wheel is at " << index << ", expected " << model.wheelIndex() << '\n';
        }
    }
    // The field's ring is the row's own child that knows whether it is shown.
    static bool ringShown(QQuickItem *field)
    {
        for (QQuickItem *child : field->parentItem()->childItems()) {
            if (child->property("shown").isValid())
                return child->isVisible();
        }
        return false;
    }
    void compareCover(std::ostream &out, const ConverterScreenModel &model)
    {
        const auto *cover = view->contentItem()->findChild<AccessibleCover *>();
        const bool covered = model.pickerOpen() || model.drawerOpen();
        if (cover == nullptr || cover->covered() != covered)
            out << "assistive tools " << (covered ? "still reach" : "do not reach")
                << " the converter's controls\n";
    }

    FastAnimationClock clock;
};

// Each seed walks a window of its own from the start.
class ConverterWalkFrom : public ConverterWalk, public ::testing::WithParamInterface<WalkSeed>
{
};

TEST_P(ConverterWalkFrom, ClicksAndKeysAgreeWithTheModelAtEveryStep)
{
    const auto &[name, seed, steps] = GetParam();
    std::cout << "[ walk     ] MENSURIO_WALK_SEED=" << seed << std::endl;
    QElapsedTimer timer;
    timer.start();
    walk(seed, steps);
    std::cout << "[ walk     ] " << steps << " steps, "
              << qint64(steps) * 1000 / std::max<qint64>(timer.elapsed(), 1) << " a second"
              << std::endl;
}

// Each of these walks into a fault the walk once found, within a hundred steps when it is planted
// again. When the walk's steps change, `tools/plant-faults --seed NAME` finds a seed anew.
const std::vector<WalkSeed> keptSeeds {
    // picker-follows-its-model: a unit picker that had been opened reported unit 0 when the
    // category switched.
    { "aPickerLostItsUnitOnASwitch", 15928236592997344560u, 1000 },
    // caret-counts-before-focus: a click's caret recomputed the rows from the field that had
    // been active before it.
    { "aClickCountedItsCaretBeforeItsFocus", 3160553349598457549u, 1000 },
    // click-on-tabbed-field-ignored: a click on a field that Tab had brought the keys to did not
    // make it the active one.
    { "aClickOnATabbedFieldLeftItInactive", 3584873296174620358u, 1000 },
    // closing-drawer-takes-clicks: the drawer, sliding away, took a click meant for the
    // converter and opened the sign-in.
    { "aClosingDrawerTookAClick", 11221468989359849676u, 1000 },
};

INSTANTIATE_TEST_SUITE_P(Seeds, ConverterWalkFrom, ::testing::ValuesIn(walkSeeds(keptSeeds, 4000)),
                         walkSeedName);

} // namespace
} // namespace mensurio::testing
