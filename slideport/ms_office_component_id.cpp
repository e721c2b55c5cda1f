#include "slideport/ms_office_component_id.h"

namespace velqo {

MsOfficeComponentId::~MsOfficeComponentId() = default;

std::wstring MsOfficeXPComponentId::GetWord()
{
    return L"{8E46FEFA-D973-6294-B305-E968CEDFFCB9}";
}
std::wstring MsOfficeXPComponentId::GetExcel()
{
    return L"{5572D282-F5E5-11D3-A8E8-0060083FD8D3}";
}
std::wstring MsOfficeXPComponentId::GetPowerPoint()
{
    return L"{FC780C4C-F066-40E0-B720-DA0F779B81A9}";
}
std::wstring MsOfficeXPComponentId::GetAccess()
{
    return L"{CC29E967-7BC2-11D1-A921-00A0C91E2AA3}";
}
std::wstring MsOfficeXPComponentId::GetOffice()
{
    return L"{20280409-6000-11D3-8CFE-0050048383C9}";
}

std::wstring MsOffice2003ComponentId::GetWord()
{
    return L"{1EBDE4BC-9A51-4630-B541-2561FA45CCC5}";
}
std::wstring MsOffice2003ComponentId::GetExcel()
{
    return L"{A2B280D4-20FB-4720-99F7-40C09FBCE10A}";
}
std::wstring MsOffice2003ComponentId::GetPowerPoint()
{
    return L"{C86C0B92-63C0-4E35-8605-281275C21F97}";
}
std::wstring MsOffice2003ComponentId::GetAccess()
{
    return L"{F2D782F8-6B14-4FA4-8FBA-565CDDB9B2A8}";
}
std::wstring MsOffice2003ComponentId::GetOffice()
{
    return L"{90110409-6000-11D3-8CFE-0150048383C9}";
}

std::wstring MsOffice2007ComponentId::GetWord()
{
    return L"{0638C49D-BB8B-4CD1-B191-051E8F325736}";
}
std::wstring MsOffice2007ComponentId::GetExcel()
{
    return L"{0638C49D-BB8B-4CD1-B191-052E8F325736}";
}
std::wstring MsOffice2007ComponentId::GetPowerPoint()
{
    return L"{0638C49D-BB8B-4CD1-B191-053E8F325736}";
}
std::wstring MsOffice2007ComponentId::GetAccess()
{
    return L"{0638C49D-BB8B-4CD1-B191-054E8F325736}";
}
std::wstring MsOffice2007ComponentId::GetOffice()
{
    return L"{0638C49D-BB8B-4CD1-B191-050E8F325736}";
}

std::wstring MsOffice32Bit2003ComponentId::GetWord()
{
    return L"{019C826E-445A-4649-A5B0-0BF08FCC4EEE}";
}
std::wstring MsOffice32Bit2003ComponentId::GetExcel()
{
    return L"{538F6C89-2AD5-4006-8154-C6670774E980}";
}
std::wstring MsOffice32Bit2003ComponentId::GetPowerPoint()
{
    return L"{E72E0D20-0D63-438B-BC71-92AB9F9E8B54}";
}
std::wstring MsOffice32Bit2003ComponentId::GetAccess()
{
    return L"{AE393348-E564-4894-B8C5-EBBC5E72EFC6}";
}
std::wstring MsOffice32Bit2003ComponentId::GetOffice()
{
    return L"{398E906A-826B-48DD-9791-549C649CACE5}";
}

std::wstring MsOffice64Bit2010ComponentId::GetWord()
{
    return L"{C0AC079D-A84B-4CBD-8DBA-F1BB44146899}";
}
std::wstring MsOffice64Bit2010ComponentId::GetExcel()
{
    return L"{8B1BF0B4-A1CA-4656-AA46-D11C50BC55A4}";
}
std::wstring MsOffice64Bit2010ComponentId::GetPowerPoint()
{
    return L"{EE8D8E0A-D905-401D-9BC3-0D20156D5E30}";
}
std::wstring MsOffice64Bit2010ComponentId::GetAccess()
{
    return L"{02F5CBEC-E7B5-4FC1-BD72-6043152BD1D4}";
}
std::wstring MsOffice64Bit2010ComponentId::GetOffice()
{
    return L"{E6AC97ED-6651-4C00-A8FE-790DB0485859}";
}

}  // namespace velqo
