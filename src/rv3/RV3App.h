#pragma once
// The application as the engine's libraries see it: the managers a
// configuration node reaches through its application pointer. Any of them
// may be null until start-up has created it. The application frame derives
// its own class from this one and fills these pointers as it creates its
// managers; the record never owns them.

class RV3FileManager;
class RV3EntityManagerServices;
class RV3ExpressionManager;
class RV3Display;
class RV3ShaderManager;

class RV3App {
public:
    RV3App() = default;
    RV3App(const RV3App&) = delete;
    RV3App& operator=(const RV3App&) = delete;
    virtual ~RV3App() = default;

    // The file manager, or null.
    RV3FileManager* GetFileManager() const { return m_fileManager; }
    // The entity manager, or null.
    RV3EntityManagerServices* GetEntityManager() const { return m_entityManager; }
    // The expression manager, or null.
    RV3ExpressionManager* GetExpressionManager() const { return m_expressionManager; }

    // The display (window and graphics device), or null.
    RV3Display* GetDisplay() const { return m_display; }
    // The shader manager, or null.
    RV3ShaderManager* GetShaderManager() const { return m_shaderManager; }

    void SetFileManager(RV3FileManager* manager) { m_fileManager = manager; }
    void SetEntityManager(RV3EntityManagerServices* manager) { m_entityManager = manager; }
    void SetExpressionManager(RV3ExpressionManager* manager) { m_expressionManager = manager; }
    void SetDisplay(RV3Display* display) { m_display = display; }
    void SetShaderManager(RV3ShaderManager* manager) { m_shaderManager = manager; }

private:
    RV3FileManager*           m_fileManager = nullptr;        // not owned
    RV3EntityManagerServices* m_entityManager = nullptr;      // not owned
    RV3ExpressionManager*     m_expressionManager = nullptr;  // not owned
    RV3Display*               m_display = nullptr;            // not owned
    RV3ShaderManager*         m_shaderManager = nullptr;      // not owned
};
