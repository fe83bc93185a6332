#pragma once
// The serialise step of a project document: the whole container in one direction, with the
// load kept to one undo group.

class CZRArch;
class CZRSerializationManager;
class CZRStateUndoManager;
class IZRDocument;

namespace hmp::persistence {

// Loading runs inside one undo group of the document; a failed load cancels that group, so
// the kernel is rolled back and the document's modified flag and history stay as they were.
// A successful load or store clears the modified flag. True on success.
bool SerializeDocument(IZRDocument& document, CZRSerializationManager& sections, CZRArch& archive);

// A load as SerializeDocument makes it, for a caller that clears the undo history right after:
// when the load's group is the outermost one of undo (the document's undo manager), what the
// load created and changed becomes the committed state directly rather than a step that would
// only be deleted, and the redo steps go as that step would have taken them.
bool LoadDocumentSettled(IZRDocument& document, CZRSerializationManager& sections, CZRArch& archive,
                         CZRStateUndoManager* undo);

}  // namespace hmp::persistence
