#pragma once
// A list that reports each change to its observers, and the element-type-free view of it that items
// controls read: a grid shows any observable list without knowing what its items are.

#include "platform/xaml/Event.h"

#include <any>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform::xaml {

enum class CollectionChange { Reset, ItemInserted, ItemRemoved, ItemChanged };

class VectorChangedEventArgs {
public:
    VectorChangedEventArgs(platform::xaml::CollectionChange change, std::size_t index)
        : _change(change), _index(index) {}
    platform::xaml::CollectionChange CollectionChange() const { return _change; }
    // The position inserted at, removed from or replaced; 0 for a reset.
    std::size_t Index() const { return _index; }

private:
    platform::xaml::CollectionChange _change;
    std::size_t _index;
};

// An observable list seen through its items as objects.
class IBindableObservableVector {
public:
    virtual ~IBindableObservableVector() = default;
    virtual std::size_t Size() const = 0;
    // The item as it travels as an object (what the list holds, in a std::any).
    virtual std::any GetObjectAt(std::size_t index) const = 0;

    // Raised after each change, with the list (as IBindableObservableVector*) as sender.
    Event<VectorChangedEventArgs> VectorChanged;
};

template <class T> class ObservableVector final : public IBindableObservableVector {
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    ObservableVector() = default;
    ObservableVector(const ObservableVector&) = delete;
    ObservableVector& operator=(const ObservableVector&) = delete;

    std::size_t Size() const override { return _items.size(); }
    std::any GetObjectAt(std::size_t index) const override { return std::any(GetAt(index)); }

    const T& GetAt(std::size_t index) const {
        Check(index < _items.size(), "GetAt");
        return _items[index];
    }
    void SetAt(std::size_t index, T item) {
        Check(index < _items.size(), "SetAt");
        _items[index] = std::move(item);
        Notify(CollectionChange::ItemChanged, index);
    }
    void Append(T item) {
        _items.push_back(std::move(item));
        Notify(CollectionChange::ItemInserted, _items.size() - 1);
    }
    void InsertAt(std::size_t index, T item) {
        Check(index <= _items.size(), "InsertAt");
        _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
        Notify(CollectionChange::ItemInserted, index);
    }
    void RemoveAt(std::size_t index) {
        Check(index < _items.size(), "RemoveAt");
        _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
        Notify(CollectionChange::ItemRemoved, index);
    }
    void Clear() {
        _items.clear();
        Notify(CollectionChange::Reset, 0);
    }

    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }

private:
    static void Check(bool inRange, const char* operation) {
        if (!inRange)
            throw std::out_of_range(std::string("ObservableVector::") + operation + ": index out of range");
    }
    void Notify(platform::xaml::CollectionChange change, std::size_t index) {
        VectorChangedEventArgs args(change, index);
        VectorChanged.Raise(std::any(static_cast<IBindableObservableVector*>(this)), args);
    }

    std::vector<T> _items;
};

} // namespace platform::xaml
