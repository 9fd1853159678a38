#pragma once
// The notify object of a bound serializer: serves a value that an object
// exposes only through a getter and a setter. The bound serializer reads and
// writes a temporary the notify object holds; the notify object fills the
// temporary before a write and hands it on after a successful read.

class RV3PropertySerializerABC {
public:
    virtual ~RV3PropertySerializerABC();

    // Loads the temporary from the object's getter.
    virtual void BeforeWrite() = 0;
    // Hands the temporary to the object's setter.
    virtual void AfterRead() = 0;
};
