#pragma once

#include <string>

namespace velqo {

// The installer component ids of one Office generation.
class MsOfficeComponentId {
public:
    MsOfficeComponentId() = default;
    MsOfficeComponentId(const MsOfficeComponentId&) = default;
    MsOfficeComponentId& operator=(const MsOfficeComponentId&) = default;
    virtual ~MsOfficeComponentId();

    virtual std::wstring GetWord() = 0;
    virtual std::wstring GetExcel() = 0;
    virtual std::wstring GetPowerPoint() = 0;
    virtual std::wstring GetAccess() = 0;
    // Office as a whole.
    virtual std::wstring GetOffice() = 0;
};

class MsOfficeXPComponentId : public MsOfficeComponentId {
public:
    std::wstring GetWord() override;
    std::wstring GetExcel() override;
    std::wstring GetPowerPoint() override;
    std::wstring GetAccess() override;
    std::wstring GetOffice() override;
};

class MsOffice2003ComponentId : public MsOfficeComponentId {
public:
    std::wstring GetWord() override;
    std::wstring GetExcel() override;
    std::wstring GetPowerPoint() override;
    std::wstring GetAccess() override;
    std::wstring GetOffice() override;
};

class MsOffice2007ComponentId : public MsOfficeComponentId {
public:
    std::wstring GetWord() override;
    std::wstring GetExcel() override;
    std::wstring GetPowerPoint() override;
    std::wstring GetAccess() override;
    std::wstring GetOffice() override;
};

class MsOffice32Bit2003ComponentId : public MsOfficeComponentId {
public:
    std::wstring GetWord() override;
    std::wstring GetExcel() override;
    std::wstring GetPowerPoint() override;
    std::wstring GetAccess() override;
    std::wstring GetOffice() override;
};

class MsOffice64Bit2010ComponentId : public MsOfficeComponentId {
public:
    std::wstring GetWord() override;
    std::wstring GetExcel() override;
    std::wstring GetPowerPoint() override;
    std::wstring GetAccess() override;
    std::wstring GetOffice() override;
};

}  // namespace velqo
