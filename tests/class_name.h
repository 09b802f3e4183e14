// The class an object was made of, also where it declares no meta-object of
// its own (a dialog or control subclass without Q_OBJECT).
#pragma once

#include <QObject>
#include <QString>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

inline QString ClassName(const QObject* o)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*o).name(), nullptr, nullptr, &status);
    const QString out = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(o->metaObject()->className());
    std::free(name);
    return out;
}
