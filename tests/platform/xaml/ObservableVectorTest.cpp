/*
 * Checks that an ObservableVector changes its contents before it tells its observers, that it
 * hands out items as objects of the stored type, and that a bad position throws without an event.
 * The first test runs a table of single operations, each on a fresh list of a, b and c, and
 * compares both the contents and the event heard.
 */
#include "platform/xaml/ObservableVector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Pellumar::Tests {

using platform::xaml::CollectionChange;
using platform::xaml::IBindableObservableVector;
using platform::xaml::ObservableVector;
using platform::xaml::VectorChangedEventArgs;

namespace {

struct Change {
    CollectionChange Kind;
    std::size_t Index;
    std::size_t SizeSeen; // the list's size when the observer heard of the change
    friend bool operator==(const Change&, const Change&) = default;
};

// Lets GoogleTest print a readable value when a comparison fails; the kind appears as its number.
std::ostream& operator<<(std::ostream& out, const Change& c) {
    return out << "{" << static_cast<int>(c.Kind) << ", " << c.Index << ", size " << c.SizeSeen << "}";
}

} // namespace

TEST(ObservableVector, ReportsEachChangeAfterMakingIt) {
    struct Case {
        const char* Name;
        std::function<void(ObservableVector<std::string>&)> Act;
        std::vector<std::string> After;
        Change Reported;
    };
    const std::vector<Case> cases = {
        {"append",
         [](auto& v) { v.Append("d"); },
         {"a", "b", "c", "d"},
         {CollectionChange::ItemInserted, 3, 4}},
        {"insert at the front",
         [](auto& v) { v.InsertAt(0, "z"); },
         {"z", "a", "b", "c"},
         {CollectionChange::ItemInserted, 0, 4}},
        {"insert at the end",
         [](auto& v) { v.InsertAt(3, "z"); },
         {"a", "b", "c", "z"},
         {CollectionChange::ItemInserted, 3, 4}},
        {"remove in the middle",
         [](auto& v) { v.RemoveAt(1); },
         {"a", "c"},
         {CollectionChange::ItemRemoved, 1, 2}},
        {"replace", [](auto& v) { v.SetAt(2, "x"); }, {"a", "b", "x"}, {CollectionChange::ItemChanged, 2, 3}},
        {"clear", [](auto& v) { v.Clear(); }, {}, {CollectionChange::Reset, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ObservableVector<std::string> list;
        for (const char* item : {"a", "b", "c"})
            list.Append(item);
        std::vector<Change> heard;
        // The observer is added after the three initial appends, so these are not heard.
        list.VectorChanged.Add([&](const std::any& sender, VectorChangedEventArgs& e) {
            // The sender holds a pointer to the interface. any_cast matches the exact type only,
            // so asking for a pointer to the concrete vector would not find it.
            auto* source = *std::any_cast<IBindableObservableVector*>(&sender);
            // The size is read during the event: an append to three items must show 4 here, where
            // an event sent too early would show 3.
            heard.push_back({e.CollectionChange(), e.Index(), source->Size()});
        });

        c.Act(list);

        EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), c.After);
        // Comparing with a list of one also demands that the operation sends exactly one event.
        EXPECT_EQ(heard, std::vector<Change>{c.Reported});
    }
}

TEST(ObservableVector, ItemsAsObjectsHoldWhatTheListHolds) {
    ObservableVector<std::shared_ptr<int>> list;
    auto item = std::make_shared<int>(7);
    list.Append(item);
    const IBindableObservableVector& view = list;
    ASSERT_EQ(view.Size(), 1u);
    const std::any object = view.GetObjectAt(0);
    ASSERT_NE(std::any_cast<std::shared_ptr<int>>(&object), nullptr);
    // Shared pointers compare by address, so this asks for the very same object and not an equal
    // copy.
    EXPECT_EQ(std::any_cast<std::shared_ptr<int>>(object), item);
}

TEST(ObservableVector, RejectsPositionsOutsideTheListAndReportsNothing) {
    ObservableVector<int> list;
    list.Append(1);
    int changes = 0;
    list.VectorChanged.Add([&](const std::any&, VectorChangedEventArgs&) { ++changes; });
    EXPECT_THROW(list.GetAt(1), std::out_of_range);
    EXPECT_THROW(list.SetAt(1, 0), std::out_of_range);
    // Inserting at the size itself is allowed, as it means the end, so with one item the first bad
    // position is 2. For the other calls it is already 1.
    EXPECT_THROW(list.InsertAt(2, 0), std::out_of_range);
    EXPECT_THROW(list.RemoveAt(1), std::out_of_range);
    EXPECT_THROW(list.GetObjectAt(5), std::out_of_range);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list.Size(), 1u);
}

} // namespace Pellumar::Tests
