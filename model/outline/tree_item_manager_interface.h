#pragma once
// One project's outline tree. There is one per project, reached through the project or a tree
// item, never through the object manager.

#include "framework/kernel/iterator.h"
#include "model/outline/tree_item_interface.h"

class IQPProject;

class IQPTreeItemManager {
public:
    virtual ~IQPTreeItemManager() = default;
    virtual IQPTreeItem* GetRootItem() const = 0;
    virtual IQPProject* GetProject() const = 0;
    // The outline below the start item (the root when null).
    virtual IteratorT<IQPTreeItem*> CreateIterator(IQPTreeItem* startItem,
                                                   bool includeProjects) = 0;
    // Yields nothing.
    virtual IteratorT<IQPTreeItem*> CreateReverseIterator(IQPTreeItem* startItem,
                                                          bool includeProjects) = 0;
    virtual IteratorT<IQPTreeItem*> CreateTaskOnlyIterator(IQPTreeItem* startItem,
                                                           bool includeProjects) = 0;
    // Yields nothing.
    virtual IteratorT<IQPTreeItem*> CreateReverseTaskOnlyIterator(IQPTreeItem* startItem,
                                                                  bool includeProjects) = 0;
};
