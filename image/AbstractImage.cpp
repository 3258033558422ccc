#include "image/AbstractImage.h"

const ::type_info AbstractImage::gTypeInfo_("AbstractImage");

AbstractImage::~AbstractImage() = default;

void AbstractImage::stop_read() {}

void AbstractImage::start_write() const {}

void AbstractImage::stop_write() const {}

const ::type_info& AbstractImage::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* AbstractImage::cast_to_(const ::type_info& type) const
{
    return type == gTypeInfo_ ? const_cast<AbstractImage*>(this) : nullptr;
}
