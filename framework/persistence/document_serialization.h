#pragma once
// The serialise step of a project document: the whole container in one direction, with the
// load kept to one undo group.

class CZRArch;
class CZRSerializationManager;
class IZRDocument;

namespace hmp::persistence {

// Loading runs inside one undo group of the document; a failed load cancels that group, so
// the kernel is rolled back and the document's modified flag and history stay as they were.
// A successful load or store clears the modified flag. True on success.
bool SerializeDocument(IZRDocument& document, CZRSerializationManager& sections, CZRArch& archive);

}  // namespace hmp::persistence
