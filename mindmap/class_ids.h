#pragma once
// Class ids of the mind-map layer's kernel classes.

#include "framework/kernel/object_manager.h"

inline constexpr ql_ClassID kQMClassBranch = 0x2001;
inline constexpr ql_ClassID kQMClassBranchPos = 0x2002;
inline constexpr ql_ClassID kQMClassBranchManager = 0x2003;
inline constexpr ql_ClassID kQMClassRelation = 0x2004;
inline constexpr ql_ClassID kQMClassRelationPos = 0x2005;
inline constexpr ql_ClassID kQMClassRelationManager = 0x2006;
inline constexpr ql_ClassID kQMClassAttachedObject = 0x2007;
// No creator is registered for it: attached-object positions only come from elsewhere.
inline constexpr ql_ClassID kQMClassAttachedObjectPos = 0x2008;
inline constexpr ql_ClassID kQMClassAttachedObjectManager = 0x2009;
inline constexpr ql_ClassID kQMClassEventManager = 0x200A;
