// The in-window dialog: it finishes with the button that closed it, and only one is open at a time.
#include "tests/platform/xaml/XamlTestSupport.h"

#include "tests/support/EventLoop.h"

#include <QLabel>
#include <QPushButton>

namespace Pellumar::Tests {

namespace {

using namespace platform::xaml;

// Activates the window before a dialog is shown, since the dialog opens inside it. The dialog
// member is created before the constructor body runs, so its texts can be set there.
class ContentDialogTest : public ::testing::Test {
protected:
    ContentDialogTest() {
        Window::Current().Activate();
        _dialog->Title(std::string("Error"));
        _dialog->PrimaryButtonText("OK");
        _dialog->Content(std::string("Failed to load movies: timeout"));
    }
    // Runs after a failed assertion too. A dialog left open would make ShowAsync throw in the next
    // test, and draining the events here lets remaining work finish while the dialog still exists.
    ~ContentDialogTest() override {
        _dialog->Hide();
        DrainEvents();
    }
    // Looks a part up by type and object name. The result is null when none matches, and the tests
    // use it unchecked.
    template <class T> T* Part(const char* name) { return _dialog->OverlayWidget()->findChild<T*>(name); }
    std::shared_ptr<ContentDialog> _dialog = std::make_shared<ContentDialog>();
};

TEST_F(ContentDialogTest, PrimaryButtonClosesWithPrimary) {
    auto task = _dialog->ShowAsync();
    ASSERT_TRUE(_dialog->IsOpen());
    EXPECT_EQ(Part<QLabel>("ContentDialogTitle")->text(), "Error");
    EXPECT_EQ(Part<QLabel>("ContentDialogContent")->text(), "Failed to load movies: timeout");
    auto button = Part<QPushButton>("ContentDialogPrimaryButton");
    EXPECT_EQ(button->text(), "OK");

    // A change while open shows at once.
    _dialog->Content(std::string("No response from server"));
    EXPECT_EQ(Part<QLabel>("ContentDialogContent")->text(), "No response from server");

    QTest::mouseClick(button, Qt::LeftButton);
    // The task is awaited only after the click, because it does not finish while the dialog is
    // open.
    EXPECT_EQ(Await(std::move(task)), ContentDialogResult::Primary);
    EXPECT_FALSE(_dialog->IsOpen());
}

struct KeyCase {
    const char* Name;
    Qt::Key Key;
    ContentDialogResult Result;
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.Name;
}

class ContentDialogKeyTest : public ContentDialogTest, public ::testing::WithParamInterface<KeyCase> {};

// Both keys go to the primary button, so Escape has to close the dialog from there as well, with
// None instead of Primary.
TEST_P(ContentDialogKeyTest, KeysClose) {
    auto task = _dialog->ShowAsync();
    QTest::keyClick(Part<QPushButton>("ContentDialogPrimaryButton"), GetParam().Key);
    EXPECT_EQ(Await(std::move(task)), GetParam().Result);
}

INSTANTIATE_TEST_SUITE_P(Keys, ContentDialogKeyTest,
                         ::testing::Values(KeyCase{"Enter", Qt::Key_Return, ContentDialogResult::Primary},
                                           KeyCase{"Escape", Qt::Key_Escape, ContentDialogResult::None}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The exception has to come from the call itself, as the returned task is never awaited. Neither
// refused attempt may disturb the dialog already open.
TEST_F(ContentDialogTest, ASecondShowWhileOneIsOpenFailsAtTheCall) {
    auto task = _dialog->ShowAsync();
    EXPECT_THROW((void)_dialog->ShowAsync(), std::logic_error);
    auto other = std::make_shared<ContentDialog>();
    EXPECT_THROW((void)other->ShowAsync(), std::logic_error);
    EXPECT_TRUE(_dialog->IsOpen());

    _dialog->Hide();
    EXPECT_EQ(Await(std::move(task)), ContentDialogResult::None);
    // Closed: the next one opens.
    auto again = other->ShowAsync();
    EXPECT_TRUE(other->IsOpen());
    other->Hide();
    EXPECT_EQ(Await(std::move(again)), ContentDialogResult::None);
}

} // namespace

} // namespace Pellumar::Tests
