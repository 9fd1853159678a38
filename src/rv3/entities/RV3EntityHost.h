#pragma once
// What entity definitions and configuration trees need of the program that
// owns them: where entity files are read from, the registry of keys and types,
// and the manager that compiles their expressions. The application frame
// implements it; the entity layer sees only this view, so it never depends on
// the layers built on top of it.

class RV3EntityManagerServices;
class RV3ExpressionManager;
class RV3FileManager;

class RV3EntityHost {
public:
    // The file manager entity files are opened through; null before start-up.
    virtual RV3FileManager* GetFileManager() const = 0;
    // The registry of key names and entity types; null before start-up.
    virtual RV3EntityManagerServices* GetEntityManager() const = 0;
    // The manager that compiles and evaluates expressions; null before start-up.
    virtual RV3ExpressionManager* GetExpressionManager() const = 0;

protected:
    ~RV3EntityHost() = default;
};
