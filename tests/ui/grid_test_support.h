#pragma once
// Helpers of the grid kernel tests: kernels, storing and loading, a listener that counts what
// it hears, a small object class with a flags word, and a builder of stored kernels by hand.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_style.h"
#include "ui/grid/grid_control_style_attrib.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/grid_kernel.h"

namespace grid_test {

inline std::unique_ptr<CZRGridKernel> MakeKernel(CZRStateUndoManager* undo = nullptr) {
    auto kernel = std::make_unique<CZRGridKernel>(undo);
    kernel->Init();
    return kernel;
}

inline CZRGridControlStyleManager* Styles(CZRGridKernel& kernel) {
    return dynamic_cast<CZRGridControlStyleManager*>(
        kernel.GetObjectManager()->GetManagerByClassID(ZR_CLASS_ID(CZRGridControlStyleManager)));
}

inline CZRGridControlStyle* DefaultStyle(CZRGridKernel& kernel) {
    return Styles(kernel)->GetDefaultStyle();
}

inline std::vector<uint8_t> Store(CZRGridKernel& kernel) {
    CZRMemoryFile file(size_t{0}, 1024);
    CZRArch archive(&file, false);
    kernel.GetObjectManager()->SerializeObjects(archive);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

inline bool Load(CZRGridKernel& kernel, std::vector<uint8_t> bytes) {
    CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
    return kernel.GetObjectManager()->SerializeObjects(archive);
}

// The object a saved id names after the last load.
inline CZRObjectT<GridClassID>* Loaded(CZRGridKernel& kernel, int32_t saved_id) {
    return kernel.GetObjectManager()->FindObjectById(saved_id, true);
}

inline int32_t LiveCount(CZRGridKernel& kernel, const ClassID* cls = nullptr) {
    int32_t count = 0;
    for (const auto& entry : kernel.GetObjectManager()->GetObjects()) {
        if (entry.second->IsValid() && (!cls || entry.second->GetClassID() == cls)) {
            ++count;
        }
    }
    return count;
}

inline KV_COLOR Rgb(uint8_t kind, uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
    KV_COLOR color;
    color.kindWord[0] = kind;
    color.value[0] = alpha;
    color.value[1] = red;
    color.value[2] = green;
    color.value[3] = blue;
    return color;
}

inline IZRStyleAttribColor* ColorAttrib(IZRStyle& style, int32_t id) {
    return dynamic_cast<IZRStyleAttribColor*>(style.FindAttrib(id, false, false));
}

inline IZRStyleAttribVariant* VariantAttrib(IZRStyle& style, int32_t id) {
    return dynamic_cast<IZRStyleAttribVariant*>(style.FindAttrib(id, false, false));
}

// Counts the notifications it hears (and the style notifications among them).
class CountingListener : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override {
        ++heard;
        if (auto* style_message = dynamic_cast<CZRGridControlStyleNotification*>(message)) {
            last_style = style_message->GetStyle();
        }
        return false;
    }
    int heard = 0;
    CZRGridControlStyle* last_style = nullptr;
};

// A grid object whose record carries a flags word (0x41 when made), as cells do.
class CTestFlagObjectProp : public CZRGridControlObjectProp {
public:
    int32_t flags = 0x41;
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return CZRGridControlObjectProp::IsEqual(other) &&
               flags == static_cast<const CTestFlagObjectProp&>(other).flags;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        CZRGridControlObjectProp::CopyFrom(other);
        flags = static_cast<const CTestFlagObjectProp&>(other).flags;
    }
};

class CTestFlagObject : public CZRGridControlObject {
public:
    using CZRGridControlObject::CZRGridControlObject;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CTestFlagObjectProp>();
    }
    int32_t Flags() const { return ReadProp<CTestFlagObjectProp>()->flags; }

protected:
    int32_t* FlagsWordOf(CZRGridControlObjectProp& record) const override {
        return &static_cast<CTestFlagObjectProp&>(record).flags;
    }
};

// Makes a flag object inside one bracket, so it registers with the undo manager and its
// creation is one committed step; the step is then dropped from a kernel's own history.
inline CTestFlagObject* MakeFlagObject(CZRGridKernel& kernel) {
    kernel.GetContext()->BeginUpdate();
    auto* object = new CTestFlagObject(kernel.GetContext());  // the object manager owns it
    object->GetCurrentState();
    kernel.GetContext()->EndUpdate();
    if (kernel.OwnsUndoManager()) {
        kernel.GetUndoManager()->ClearAll();
    }
    return object;
}

// Stored kernels written field by field.
class StreamBuilder {
public:
    StreamBuilder& I32(int32_t v) { return Raw(&v, 4); }
    StreamBuilder& F64(double v) { return Raw(&v, 8); }
    StreamBuilder& U8(uint8_t v) { return Raw(&v, 1); }
    StreamBuilder& AStr(const std::string& s) {
        I32(static_cast<int32_t>(s.size()));
        return Raw(s.data(), s.size());
    }
    StreamBuilder& WStr(const std::u16string& s) {
        I32(static_cast<int32_t>(s.size() * 2));
        for (char16_t c : s) {
            U8(static_cast<uint8_t>(c & 0xFF));
            U8(static_cast<uint8_t>(c >> 8));
        }
        return *this;
    }

    // Record heads: class name, saved id, parent id.
    StreamBuilder& Head(const std::string& cls, int32_t id, int32_t parent = -1) {
        return AStr(cls).I32(id).I32(parent);
    }
    StreamBuilder& Manager(int32_t id, std::vector<int32_t> styles, int32_t default_id,
                           int32_t current_id) {
        Head("CZRGridControlStyleManager", id);
        I32(static_cast<int32_t>(styles.size()));
        for (int32_t s : styles) {
            I32(s);
        }
        return I32(0).I32(default_id).I32(current_id);
    }
    StreamBuilder& Style(const std::string& cls, int32_t id, const std::u16string& name,
                         int32_t base, std::vector<std::pair<int32_t, int32_t>> attribs) {
        Head(cls, id).WStr(name).I32(base).I32(static_cast<int32_t>(attribs.size()));
        for (const auto& [attrib_id, object_id] : attribs) {
            I32(attrib_id).I32(object_id);
        }
        return *this;
    }
    // A kind-1 colour attribute.
    StreamBuilder& Color(int32_t id, int32_t parent, int32_t attrib_id, uint8_t alpha, uint8_t red,
                         uint8_t green, uint8_t blue) {
        Head("CZRGridControlStyleAttribColor", id, parent).I32(attrib_id);
        return U8(1).U8(0).U8(0).U8(0).U8(alpha).U8(red).U8(green).U8(blue);
    }
    StreamBuilder& Long(int32_t id, int32_t parent, int32_t attrib_id, int32_t value) {
        return Head("CZRGridControlStyleAttribVariant", id, parent)
            .I32(attrib_id)
            .I32(5)
            .I32(value);
    }
    StreamBuilder& Double(int32_t id, int32_t parent, int32_t attrib_id, double value) {
        return Head("CZRGridControlStyleAttribVariant", id, parent)
            .I32(attrib_id)
            .I32(6)
            .F64(value);
    }
    StreamBuilder& Text(int32_t id, int32_t parent, int32_t attrib_id, const std::u16string& s) {
        Head("CZRGridControlStyleAttribVariant", id, parent).I32(attrib_id).I32(4);
        I32(static_cast<int32_t>(s.size()));
        for (char16_t c : s) {
            U8(static_cast<uint8_t>(c & 0xFF));
            U8(static_cast<uint8_t>(c >> 8));
        }
        return *this;
    }
    StreamBuilder& Grid(int32_t id) { return Head("CZRGridControl", id); }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    StreamBuilder& Raw(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

}  // namespace grid_test
