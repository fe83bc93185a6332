#pragma once
// Iteration over the document's resources.

#include <cstdint>
#include <memory>

#include "framework/kernel/iterator.h"
#include "model/resources/resource_interface.h"

class CQPResource;
class CQPResourceManager;

// Walks the resource manager's list by index, as the link walk does.
class CResAlgFull : public IteratorAlgorithmBaseT<CQPResource, IQPResource> {
public:
    CResAlgFull(CQPResourceManager* manager, int32_t direction);

    using IteratorAlgorithmBaseT<CQPResource, IQPResource>::Clone;
    using IteratorAlgorithmBaseT<CQPResource, IQPResource>::GetCurrent;
    using IteratorAlgorithmBaseT<CQPResource, IQPResource>::IsSamePosition;

    void Clone(std::unique_ptr<IteratorAlgorithmT<CQPResource*>>& out) const override;
    void Next() override;
    void Prev() override;
    bool IsDone() const override;
    CQPResource* GetCurrent(CQPResource*& out) const override;
    bool IsSamePosition(const IteratorAlgorithmT<CQPResource*>& other) const override;

protected:
    CQPResourceManager* manager_;
    int32_t direction_;
    int32_t index_;
};
