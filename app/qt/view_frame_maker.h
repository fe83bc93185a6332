#pragma once
// The project list, resource sheet and network diagram frames of the main window, each over
// the view data the attached document keeps for it. Registered as the main window's makers of
// those kinds (View > Resource Sheet, Projects, Network Diagram).

class CMainFrame;
class CQPApplicationData;

void RegisterViewFrameMakers(CMainFrame* main, CQPApplicationData* data);
