/*
 * Gives class records an identity by name: a record is stored as its name and looked up by that
 * name on load. The object manager template is also instantiated here for both class-id types.
 */
#include "framework/kernel/object_manager.h"

#include <cstring>
#include <string>

const ClassID* CZRObject_RTTIObject::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRObject_RTTIObject);
}

bool CZRObjectManager_RTTIObject::IsSameClass(const ClassID* a, const ClassID* b) const {
    if (a == b) {
        return true;
    }
    // Two null pointers already compared equal above; a nameless record matches only itself.
    if (!a || !b || !a->name || !b->name) {
        return false;
    }
    return std::strcmp(a->name, b->name) == 0;
}

void CZRObjectManager_RTTIObject::WriteClassID(CZRArch& archive, const ClassID* class_id) {
    // A null or nameless record is stored as an empty name.
    archive.WriteAString(class_id && class_id->name ? class_id->name : "");
}

void CZRObjectManager_RTTIObject::ReadClassID(CZRArch& archive, const ClassID*& class_id) {
    std::string name;
    // A name with a zero byte in it is no record's name, not the part before the zero.
    const bool read = archive.ReadAString(name) && name.find('\0') == std::string::npos;
    class_id = read ? FindTypeDescriptor(name.c_str()) : nullptr;
}

template class CZRObjectManagerT<ql_ClassID>;
template class CZRObjectManagerT<const ClassID*>;
