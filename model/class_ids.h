#pragma once
// Class ids of the project model's kernel classes.

#include "framework/kernel/object_manager.h"

inline constexpr ql_ClassID kQPClassProject = 0x1001;
inline constexpr ql_ClassID kQPClassProjectManager = 0x1002;
inline constexpr ql_ClassID kQPClassLink = 0x1003;
inline constexpr ql_ClassID kQPClassLinkManager = 0x1004;
inline constexpr ql_ClassID kQPClassTask = 0x1005;
inline constexpr ql_ClassID kQPClassTaskManager = 0x1006;
inline constexpr ql_ClassID kQPClassTreeItem = 0x1007;
// Common base of tasks and projects.
inline constexpr ql_ClassID kQPClassTreeItemObject = 0x1008;
// One per project, not a single-instance class.
inline constexpr ql_ClassID kQPClassTreeItemManager = 0x1009;
inline constexpr ql_ClassID kQPClassResource = 0x1010;
inline constexpr ql_ClassID kQPClassResourceManager = 0x1011;
inline constexpr ql_ClassID kQPClassAssignment = 0x1012;
// Abstract base of resources: what an assignment accepts as its resource.
inline constexpr ql_ClassID kQPClassResAssignObject = 0x1013;
inline constexpr ql_ClassID kQPClassAssignmentManager = 0x1014;
inline constexpr ql_ClassID kQPClassDependencyManager = 0x1015;
inline constexpr ql_ClassID kQPClassCalendarMS = 0x1016;
// The document's one standard (working-time) calendar, a single-instance class.
inline constexpr ql_ClassID kQPClassWPCalendarMS = 0x1017;
inline constexpr ql_ClassID kQPClassCalendarManagerMS = 0x1018;
inline constexpr ql_ClassID kQPClassEventManager = 0x1019;
inline constexpr ql_ClassID kQPClassLinkCycleCheckerEx = 0x1021;
inline constexpr ql_ClassID kQPClassOldKernelProp = 0x1025;
