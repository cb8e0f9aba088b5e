// CObject and run-time class information: DECLARE_DYNAMIC, DECLARE_DYNCREATE, RUNTIME_CLASS,
// IsKindOf and CreateObject, with the debugging macros the system's code uses.
#pragma once

#include <new>

#include "windows.h"

#define afx_msg
#define AFXAPI
#define AFX_CDECL
#define AFX_EXT_CLASS
#define AFX_INLINE inline
#define PASCAL
#define DEBUG_NEW new
#ifndef ASSERT
// The argument is dropped without being evaluated, so an expression with a needed side effect
// belongs in VERIFY. The #ifndef lets an earlier definition win.
#define ASSERT(f) ((void)0)
#endif
#ifndef VERIFY
// Evaluates its argument and ignores the outcome: a failed call goes unnoticed.
#define VERIFY(f) ((void)(f))
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)0)
#endif
#ifndef TRACE
#define TRACE(...) ((void)0)
#endif
#define TRACE0(s) ((void)0)
#define TRACE1(s, a) ((void)0)
#define TRACE2(s, a, b) ((void)0)
#define UNUSED_ALWAYS(x) ((void)(x))
#define UNUSED(x) ((void)(x))

class CObject;

// One record per class, linked to its base through m_pfnGetBaseClass. IMPLEMENT_RUNTIMECLASS_
// fills it by position, so the field order must match that macro.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  // Null for classes set up with IMPLEMENT_DYNAMIC.
  CObject* (*m_pfnCreateObject)();
  // A function, not a pointer to the record, so the base is looked up when asked for. Null ends
  // the chain.
  CRuntimeClass* (*m_pfnGetBaseClass)();

  // A new object of this class, or null when the class is not dynamically creatable.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* baseClass) const;
  CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
};

class CObject {
 public:
  virtual ~CObject() = default;
  // Virtual, so it reports the object's actual class even through a base pointer, unlike the
  // static GetThisClass.
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;
  virtual void AssertValid() const {}

  static CRuntimeClass classCObject;
  static CRuntimeClass* PASCAL GetThisClass() { return &classCObject; }

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

// A class without its own DECLARE_ macro inherits GetThisClass, so this would yield its base's
// record.
#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// Leaves the access level public for whatever follows it in the class.
#define DECLARE_DYNAMIC(class_name) \
 public:                            \
  static CRuntimeClass class##class_name; \
  static CRuntimeClass* PASCAL GetThisClass(); \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* PASCAL CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

// The names are pasted and stringised, so class_name must be a plain identifier without a
// namespace.
#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, pfnNew)                                            \
  static CRuntimeClass* _afxBaseOf##class_name() { return RUNTIME_CLASS(base_class_name); }                      \
  CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class class_name)), 0xFFFF, \
                                                 pfnNew, &_afxBaseOf##class_name};                              \
  CRuntimeClass* PASCAL class_name::GetThisClass() { return &class_name::class##class_name; }                   \
  CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, nullptr)

// Needs a default constructor. The nothrow form gives null when memory runs out.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                         \
  CObject* PASCAL class_name::CreateObject() { return new (std::nothrow) class_name; }             \
  IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, &class_name::CreateObject)

// The schema argument is dropped; the record gets 0xFFFF.
#define IMPLEMENT_SERIAL(class_name, base_class_name, schema) IMPLEMENT_DYNCREATE(class_name, base_class_name)

// The object as the class when it is one (or derives from it), else null.
#define DYNAMIC_DOWNCAST(class_name, object) \
  (((object) != nullptr && (object)->IsKindOf(RUNTIME_CLASS(class_name))) ? static_cast<class_name*>(object) : nullptr)
// Does no check, so the caller must already know the type.
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

struct __POSITION {};
typedef __POSITION* POSITION;
typedef int* LPINT;
// Distinct from null, which marks the end of a walk.
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(-1))
