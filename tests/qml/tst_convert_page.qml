import QtQuick
import QtQuick.Controls
import QtTest
import Mensurio

TestCase {
    id: testCase
    name: "ConvertPage"
    width: 420
    height: 780
    visible: true
    when: windowShown

    Component {
        id: pageComponent
        ConvertPage { width: testCase.width; height: testCase.height }
    }
    SignalSpy {
        id: changedSpy
        signalName: "changed"
    }

    property ConvertPage page

    function init() {
        page = createTemporaryObject(pageComponent, testCase)
        waitForRendering(page)
        changedSpy.target = page.converter
        changedSpy.clear()
    }

    function row(index) { return findChild(page, "row" + index) }
    function field(index) { return findChild(row(index), "valueField") }
    function unitOf(index) { return findChild(row(index), "unitButton").text }
    function texts() { return [0, 1, 2, 3].map(i => field(i).text) }
    function units() { return [0, 1, 2, 3].map(i => unitOf(i)) }
    function tap(label) { mouseClick(findChild(page, "key " + label)) }

    function test_startShowsMassWithRowZeroFocused() {
        compare(units(), ["g", "kg", "mg", "cg"])
        compare(texts(), ["0", "0", "0", "0"])
        tryVerify(() => field(0).activeFocus)
        compare(field(0).color, Qt.color("black"))
        compare(field(1).color, Qt.color("#FFC82D"))
        verify(findChild(page, "segment Mass").selected)
    }

    function test_typingUpdatesTheOtherRowsOnScreen() {
        tryVerify(() => field(0).activeFocus)
        tap("1")
        tap(".")
        tap("5")
        compare(texts(), ["1.5", "0.0015", "1500", "150"])
        compare(changedSpy.count, 3)
        tap("\u21BA")
        compare(texts(), ["0", "0", "0", "0"])
    }

    function test_clickingAValueMakesItsRowTheActiveOne() {
        tryVerify(() => field(0).activeFocus)
        mouseClick(field(2))
        verify(field(2).activeFocus)
        compare(field(2).color, Qt.color("black"))
        compare(field(0).color, Qt.color("white"))
        tap("5") // 5 mg
        compare(texts(), ["0.005", "0.0000049999999999999996", "5", "0.5"])
    }

    function test_thePickerStartsAtTheRowsUnitAndReportsEachTurn() {
        mouseClick(findChild(row(2), "unitButton"))
        const picker = findChild(row(2), "unitPicker")
        tryVerify(() => picker.opened)
        const wheel = findChild(picker.contentItem, "wheel")
        compare(wheel.currentIndex, 2)
        keyClick(Qt.Key_Up)
        compare(page.converter.unitIndices, [0, 1, 1, 3])
        // A slow drag down by one item brings the unit before it to the centre.
        const x = wheel.width / 2
        let y = wheel.height / 2
        mousePress(wheel, x, y)
        for (let step = 0; step < 8; ++step) {
            y += 4
            mouseMove(wheel, x, y, 20)
        }
        wait(100)
        mouseRelease(wheel, x, y)
        tryVerify(() => !wheel.moving)
        compare(wheel.currentIndex, 0)
        compare(page.converter.unitIndices, [0, 1, 0, 3])
        compare(unitOf(2), "g")
    }

    function test_closingThePickerWithoutTurningChangesNothing() {
        mouseClick(findChild(row(3), "unitButton"))
        const picker = findChild(row(3), "unitPicker")
        tryVerify(() => picker.opened)
        mouseClick(page, page.width / 2, 20) // outside the panel
        tryVerify(() => !picker.visible)
        compare(page.converter.unitIndices, [0, 1, 2, 3])
        compare(texts(), ["0", "0", "0", "0"])
        tryVerify(() => field(0).activeFocus) // the field that had the focus has it again
    }

    function test_theCategorySwitchShowsTheOtherCategoryAndBack() {
        tryVerify(() => field(0).activeFocus)
        tap("5")
        mouseClick(findChild(page, "segment Length"))
        compare(units(), ["m", "km", "mm", "cm"])
        compare(texts(), ["0", "0", "0", "0"])
        verify(findChild(page, "segment Length").selected)
        verify(!findChild(page, "segment Mass").selected)
        mouseClick(findChild(page, "segment Mass"))
        compare(units(), ["g", "kg", "mg", "cg"])
        compare(texts(), ["5", "0.005", "5000", "500"])
    }

    function test_aShownFieldTakesOverOnceClickedAfterASwitch() {
        tryVerify(() => field(0).activeFocus)
        mouseClick(findChild(page, "segment Length"))
        verify(!field(0).activeFocus) // its row now shows another category's field
        tap("7") // still edits the hidden mass field
        compare(texts(), ["0", "0", "0", "0"])
        mouseClick(field(0))
        tap("4")
        compare(texts(), ["4", "0.004", "4000", "400"])
        mouseClick(findChild(page, "segment Mass"))
        compare(texts(), ["7", "0.007", "7000", "700"])
    }

    function test_theSettingsButtonOpensTheDrawer() {
        verify(!findChild(page, "drawer")) // made when first needed
        mouseClick(findChild(page, "settingsButton"))
        const drawer = findChild(page, "drawer")
        tryVerify(() => drawer.opened)
        compare(findChild(drawer, "accountHeader").text, "Login / Signup")
    }
}
