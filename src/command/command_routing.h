#pragma once
// Commands by number, routed view, document, main frame, application. Each
// target declares {command, handler, update handler}; a command that no target
// handles is disabled.

#include <QString>
#include <functional>
#include <vector>

class CCmdUI {
public:
    explicit CCmdUI(int id) : m_nID(id) {}
    void Enable(bool enable = true) { m_bEnabled = enable; }
    void SetCheck(int check = 1) { m_nCheck = check; }
    // From an update handler: let the next target in the route decide.
    void ContinueRouting() { m_bContinueRouting = true; }
    void SetText(const char* utf8)
    {
        m_text = utf8;
        m_bTextSet = true;
    }
    // The name of the step an Undo or Redo would take: each menu item shows it
    // in its own text ("元に戻す - 移動(&U)"); empty shows the text alone.
    void SetStepName(const QString& name)
    {
        m_strStepName = name;
        m_bStepNameSet = true;
    }

    int m_nID;
    bool m_bEnabled = true;
    int m_nCheck = 0;
    bool m_bContinueRouting = false;
    bool m_bTextSet = false;
    const char* m_text = nullptr;
    bool m_bStepNameSet = false;
    QString m_strStepName;
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    using Handler = std::function<void(int id)>;
    using UpdateHandler = std::function<void(CCmdUI*)>;

    // Runs the handler for id if this target has one.
    bool ExecuteCommand(int id);
    bool HasHandler(int id) const;
    // Runs the update handler for id if this target has one.
    bool UpdateCommand(CCmdUI* ui);

protected:
    // Entries for a range of command numbers, first to last inclusive.
    void OnCommand(int id, Handler h) { OnCommandRange(id, id, std::move(h)); }
    void OnCommandRange(int first, int last, Handler h);
    void OnUpdate(int id, UpdateHandler u) { OnUpdateRange(id, id, std::move(u)); }
    void OnUpdateRange(int first, int last, UpdateHandler u);

private:
    struct Entry {
        int first, last;
        Handler handler;
        UpdateHandler update;
    };
    std::vector<Entry> m_map;
};

class CCommandRouter {
public:
    // Targets in routing order; null entries are skipped.
    void SetTargets(std::vector<CCmdTarget*> targets) { m_targets = std::move(targets); }
    // Returns false when no target handles the command.
    bool Execute(int id);
    // The first target with an update handler decides; without one the command is
    // enabled exactly when some target handles it.
    void Update(CCmdUI* ui);
    bool IsEnabled(int id);

private:
    std::vector<CCmdTarget*> m_targets;
};
