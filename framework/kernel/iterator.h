#pragma once
// The iteration protocol of the model: an iterator handle owns a polymorphic algorithm object
// that a manager provides and that does the walking.

#include <memory>
#include <utility>

// One walk over a collection of T (usually a pointer type; "null" below is a value-initialised
// T).
template <class T>
class IteratorAlgorithmT {
public:
    IteratorAlgorithmT() = default;
    IteratorAlgorithmT(const IteratorAlgorithmT&) = default;
    IteratorAlgorithmT& operator=(const IteratorAlgorithmT&) = default;
    virtual ~IteratorAlgorithmT() = default;

    // A new algorithm at the same position.
    virtual void Clone(std::unique_ptr<IteratorAlgorithmT<T>>& out) const = 0;
    virtual void Next() = 0;
    virtual void Prev() = 0;
    // The position is outside the collection.
    virtual bool IsDone() const = 0;
    // The element at the position, or null when done; also stored into out.
    virtual T GetCurrent(T& out) const = 0;
    // Both walk the same collection and stand at the same position.
    virtual bool IsSamePosition(const IteratorAlgorithmT<T>& other) const = 0;
};

// One algorithm seen both over the concrete class (C*) and over its interface (I*), at one
// position. A manager's algorithm implements the concrete side; the interface side follows it.
template <class C, class I>
class IteratorAlgorithmBaseT : public IteratorAlgorithmT<C*>, public IteratorAlgorithmT<I*> {
public:
    using Concrete = IteratorAlgorithmT<C*>;
    using Interface = IteratorAlgorithmT<I*>;

    using Concrete::Clone;
    using Concrete::GetCurrent;
    using Concrete::IsSamePosition;

    void Clone(std::unique_ptr<Interface>& out) const override {
        std::unique_ptr<Concrete> copy;
        Clone(copy);
        auto* joined = dynamic_cast<IteratorAlgorithmBaseT*>(copy.get());
        if (!joined) {
            out.reset();
            return;
        }
        copy.release();
        out.reset(static_cast<Interface*>(joined));
    }
    I* GetCurrent(I*& out) const override {
        C* current = nullptr;
        GetCurrent(current);
        out = current;
        return out;
    }
    bool IsSamePosition(const Interface& other) const override {
        const auto* joined = dynamic_cast<const IteratorAlgorithmBaseT*>(&other);
        return joined && IsSamePosition(static_cast<const Concrete&>(*joined));
    }
};

// The iterator handle: owns its algorithm (none for an empty walk).
template <class T>
class IteratorT {
public:
    using Algorithm = IteratorAlgorithmT<T>;

    IteratorT() = default;
    explicit IteratorT(std::unique_ptr<Algorithm> algorithm) : algorithm_(std::move(algorithm)) {}
    // A copy walks on its own from the same position.
    IteratorT(const IteratorT& other) { CloneFrom(other); }
    IteratorT& operator=(const IteratorT& other) {
        if (this != &other) {
            CloneFrom(other);
        }
        return *this;
    }
    IteratorT(IteratorT&&) noexcept = default;
    IteratorT& operator=(IteratorT&&) noexcept = default;
    virtual ~IteratorT() = default;

    // The element at the position; null when done or without an algorithm.
    T GetCurrent() const {
        T current{};
        if (algorithm_) {
            algorithm_->GetCurrent(current);
        }
        return current;
    }
    bool IsDone() const { return !algorithm_ || algorithm_->IsDone(); }
    void Next() {
        if (algorithm_) {
            algorithm_->Next();
        }
    }
    void Prev() {
        if (algorithm_) {
            algorithm_->Prev();
        }
    }
    // Returns an iterator at the position before the step and moves this one on.
    IteratorT PostIncrement() {
        IteratorT before(*this);
        Next();
        return before;
    }
    IteratorT operator++(int) { return PostIncrement(); }
    IteratorT& operator++() {
        Next();
        return *this;
    }

    Algorithm* GetAlgorithm() const { return algorithm_.get(); }

private:
    void CloneFrom(const IteratorT& other) {
        std::unique_ptr<Algorithm> copy;
        if (other.algorithm_) {
            other.algorithm_->Clone(copy);
        }
        algorithm_ = std::move(copy);
    }

    std::unique_ptr<Algorithm> algorithm_;
};
