// The ADO objects as COM objects: ADODB.Connection and ADODB.Recordset, created by hosts (by
// ProgID) and handed to the components inside a VARIANT.
#pragma once

#include <memory>

#include "ado/Objects.h"
#include "oaidl.h"

namespace ado {

// {00000514-0000-0010-8000-00AA006D2EA4}
DEFINE_GUID(CLSID_AdoConnection, 0x00000514, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4);
// {00000535-0000-0010-8000-00AA006D2EA4}
DEFINE_GUID(CLSID_AdoRecordset, 0x00000535, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4);

// Object states as ADO reports them.
const LONG adStateClosed = 0;
const LONG adStateOpen = 1;

// The native objects behind the COM objects of this layer.
struct INativeConnection;
struct INativeRecordset;

// A new COM object (one reference) over a native object.
IDispatch* CreateConnectionObject(std::shared_ptr<Connection> connection);
IDispatch* CreateRecordsetObject(std::shared_ptr<Recordset> recordset);

// The native object inside a VARIANT holding one of this layer's objects (by value or by
// reference, as IDispatch or IUnknown), or null.
std::shared_ptr<Connection> ConnectionFromVariant(const VARIANT& value);
std::shared_ptr<Recordset> RecordsetFromVariant(const VARIANT& value);

}  // namespace ado
