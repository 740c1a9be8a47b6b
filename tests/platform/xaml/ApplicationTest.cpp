// The application's start: the initialisation callback once, one launch with the command line's arguments,
// and the suspension (with its deferrals) when the event loop ends.
#include "tests/platform/xaml/XamlTestSupport.h"

#include <QTimer>

namespace Pellumar::Tests {

namespace {

using namespace platform::xaml;

// Start blocks until the event loop has ended and the suspension is over, so the log can be
// compared afterwards as one sequence. The value passed to exit has to come back as its result.
TEST(ApplicationTest, StartCallsBackLaunchesOnceAndSuspendsAtTheEnd) {
    std::vector<std::string> log;
    int callbacks = 0;
    std::vector<std::string> arguments{"pellumar", "--first", "second word"};
    std::vector<char*> argv;
    for (auto& a : arguments) {
        // The pointers refer to the strings' own buffers, so arguments must not change or go away
        // while Start runs. The null added after the loop ends argv and is not counted in argc.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int argc = 3;

    int code = Application::Start(argc, argv.data(), [&](ApplicationInitializationCallbackParams&) {
        ++callbacks;
        auto app = Application::Create<TestApplication>();
        EXPECT_EQ(Application::Current(), app.get());
        app->Launched = [&](LaunchActivatedEventArgs& e) {
            log.push_back("launch(" + e.Arguments() + "," + (e.PrelaunchActivated() ? "pre" : "normal") +
                          ")");
            // Posted through a timer because exit has no effect before the event loop runs.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(3); });
        };
        app->Suspending.Add([&](const std::any&, SuspendingEventArgs& e) {
            // A deferral completed later still holds the end until it is completed.
            auto deferral = e.SuspendingOperation().GetDeferral();
            log.push_back("suspending");
            // The timer fires after the handler has returned. It holds its own copy of the
            // deferral, and Start may not return before Complete has been called on it.
            QTimer::singleShot(0, qApp, [&log, deferral]() mutable {
                log.push_back("deferral complete");
                deferral.Complete();
            });
        });
    });

    EXPECT_EQ(code, 3);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"launch(--first second word,normal)", "suspending",
                                             "deferral complete"}));
}

TEST(ApplicationTest, TheLatestApplicationIsCurrentUntilItGoes) {
    auto before = Application::Current();
    {
        TestApplication app;
        EXPECT_EQ(Application::Current(), &app);
    }
    // Destroying the latest application leaves none current; an earlier one does not take its
    // place.
    EXPECT_EQ(Application::Current(), nullptr);
    (void)before;
}

TEST(ApplicationTest, ReadMemberGoesThroughTheProvider) {
    struct Item {
        std::optional<std::string> Name;
    };
    TestApplication app;
    auto type = std::make_shared<XamlType>("Tests.Item", nullptr);
    type->AddField("Name", &Item::Name);
    // Registered for the shared pointer and not for Item, because that is the type the std::any
    // holds.
    app.Register(typeid(std::shared_ptr<Item>), type);

    std::any item = std::make_shared<Item>(Item{"720p"});
    EXPECT_EQ(ToText(ReadMember(item, "Name")), "720p");
    // An unknown member, an unregistered type and a null pointer each give an empty result and no
    // exception.
    EXPECT_FALSE(ReadMember(item, "Quality").has_value());
    EXPECT_FALSE(ReadMember(std::any(std::string("x")), "Name").has_value());
    EXPECT_FALSE(ReadMember(std::any(std::shared_ptr<Item>()), "Name").has_value());
}

} // namespace

} // namespace Pellumar::Tests
