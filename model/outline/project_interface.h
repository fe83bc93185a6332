#pragma once
// What every subsystem uses of a project. Setters go through the project manager.

#include <cstdint>
#include <string>

#include "framework/kernel/kernel_object.h"

class IQPTask;
class IQPTreeItemManager;

class IQPProject : public virtual IZRObject {
public:
    // Null when the project has no outline.
    virtual IQPTreeItemManager* GetTreeItemManager() const = 0;
    virtual void SetStartDate(double date) = 0;
    virtual double GetStartDate() const = 0;
    virtual void SetFinishDate(double date) = 0;
    virtual double GetFinishDate() const = 0;
    virtual void SetName(const std::u16string& name) = 0;
    // The root task's name.
    virtual std::u16string GetName() const = 0;
    virtual void SetAuthor(const std::u16string& author) = 0;
    virtual std::u16string GetAuthor() const = 0;
    virtual void SetCompany(const std::u16string& company) = 0;
    virtual std::u16string GetCompany() const = 0;
    virtual IQPTask* GetRootTask() const = 0;
    // The list's length when the project is not listed.
    virtual int32_t GetIndex() const = 0;
};
