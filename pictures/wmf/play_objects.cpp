// The object table and the records that make, select and delete its objects. A file's styles become typed
// values here, when the object is made.

#include "pictures/wmf/charset.h"
#include "pictures/wmf/player_impl.h"

#include <algorithm>
#include <cstdlib>

namespace orvane::pictures::wmf::play {

std::vector<uint8_t> ddbToDib(ByteCursor& c, Rgb zeroColor, Rgb oneColor); // play_bitmaps.cpp

namespace {

Pen::Style penStyle(uint16_t style) {
    switch (style & gdi::PsStyleMask) {
    case gdi::PsDash:
        return Pen::Style::Dash;
    case gdi::PsDot:
        return Pen::Style::Dot;
    case gdi::PsDashDot:
        return Pen::Style::DashDot;
    case gdi::PsDashDotDot:
        return Pen::Style::DashDotDot;
    case gdi::PsNull:
        return Pen::Style::Null;
    case gdi::PsInsideFrame:
        return Pen::Style::InsideFrame;
    default:
        return Pen::Style::Solid; // user styles and PS_ALTERNATE too
    }
}

Pen::Cap penCap(uint16_t style) {
    switch (style & gdi::PsEndcapMask) {
    case gdi::PsEndcapSquare:
        return Pen::Cap::Square;
    case gdi::PsEndcapFlat:
        return Pen::Cap::Flat;
    default:
        return Pen::Cap::Round;
    }
}

Pen::Join penJoin(uint16_t style) {
    switch (style & gdi::PsJoinMask) {
    case gdi::PsJoinBevel:
        return Pen::Join::Bevel;
    case gdi::PsJoinMiter:
        return Pen::Join::Miter;
    default:
        return Pen::Join::Round;
    }
}

Brush::Hatch hatchOf(uint16_t hatch) {
    return Brush::Hatch(std::min(hatch, gdi::kLastHatch));
}

} // namespace

void Player::addObject(Object object) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.top();
        free_.pop();
    } else if (slots_.size() < kMaxObjectSlots) {
        // More objects than the header announced: real files do this, and Windows draws them.
        slot = uint32_t(slots_.size());
        slots_.emplace_back();
    } else {
        skip("the object table is full");
        return;
    }
    slots_[slot] = std::make_shared<Object>(std::move(object));
}

const Object* Player::objectAt(uint16_t index) const {
    return index < slots_.size() ? slots_[index].get() : nullptr;
}

// The DC always holds an object of each kind it selects (selection checks the kind).
const PenObject& Player::pen() const {
    return std::get<PenObject>(*dc_.pen);
}
const BrushObject& Player::brushObject() const {
    return std::get<BrushObject>(*dc_.brush);
}
const FontObject& Player::fontObject() const {
    return std::get<FontObject>(*dc_.font);
}

void Player::createPenIndirect(ByteCursor& c) {
    PenObject pen;
    const uint16_t style = c.u16();
    pen.width = std::abs(c.i16());
    c.i16(); // the y of the width point is not used
    pen.color = c.u32();
    pen.style = penStyle(style);
    pen.cap = penCap(style);
    pen.join = penJoin(style);
    addObject(pen); // even a short record takes a slot, so later indices still match
}

void Player::createBrushIndirect(ByteCursor& c) {
    BrushObject brush;
    const uint16_t style = c.u16();
    brush.color = c.u32();
    brush.hatch = hatchOf(c.u16());
    switch (style) {
    case gdi::BsSolid:
    case gdi::BsPattern: // a pattern needs a bitmap, which this record has not
    case gdi::BsDibPattern:
    case gdi::BsDibPatternPt:
        brush.kind = Brush::Kind::Solid;
        break;
    case gdi::BsHatched:
        brush.kind = Brush::Kind::Hatched;
        break;
    default:
        brush.kind = Brush::Kind::Null;
        break;
    }
    addObject(std::move(brush));
}

void Player::createPatternBrush(ByteCursor& c) {
    BrushObject brush;
    brush.kind = Brush::Kind::Solid; // an undecodable pattern: its nearest, a solid fill
    // A BITMAP16 header then 18 unused bytes, then the bits.
    ByteCursor header = c;
    header.u16();
    const int width = header.i16(), height = header.i16(), widthBytes = header.i16();
    header.u8(); // planes
    const int bitsPixel = header.u8();
    ByteCursor bits = c;
    bits.skip(14 + 18);
    if (header.ok() && bits.ok() && width > 0 && height > 0 && widthBytes > 0) {
        // Rebuild a plain BITMAP16 (header then bits) for the converter.
        auto head = c.bytes(10);
        std::vector<uint8_t> ddb(head.begin(), head.end());
        auto rest = bits.rest();
        ddb.insert(ddb.end(), rest.begin(), rest.end());
        ByteCursor conv(ddb);
        auto dib = ddbToDib(conv, 0x000000, 0xFFFFFF);
        DibInfo info;
        if (dib.empty()) {
            skip("the pattern's bitmap is not one the player reads");
        } else if (auto image = decodeDib(dib, gdi::DibRgbColors, info)) {
            brush.kind = Brush::Kind::Pattern;
            brush.pattern = *image;
            brush.monoPattern = bitsPixel == 1;
        }
    }
    addObject(std::move(brush));
}

void Player::dibCreatePatternBrush(ByteCursor& c) {
    BrushObject brush;
    brush.kind = Brush::Kind::Solid;
    c.u16(); // style: BS_PATTERN here still carries a DIB
    const uint16_t usage = c.u16();
    DibInfo info;
    if (c.ok())
        if (auto image = decodeDib(c.rest(), usage, info)) {
            brush.kind = Brush::Kind::Pattern;
            brush.pattern = *image;
        }
    addObject(std::move(brush));
}

void Player::createFontIndirect(ByteCursor& c) {
    FontObject f;
    f.height = c.i16();
    f.width = c.i16();
    f.escapement = c.i16();
    f.orientation = c.i16();
    f.weight = c.i16();
    f.italic = c.u8();
    f.underline = c.u8();
    f.strikeOut = c.u8();
    f.charset = c.u8();
    c.u8(); // out precision
    c.u8(); // clip precision
    c.u8(); // quality
    f.pitchAndFamily = c.u8();
    // The face name is NUL-terminated within 32 bytes, or ends with the record.
    auto name = c.bytes(std::min<size_t>(c.remaining(), 32));
    f.face =
        decodeFaceName(name.first(size_t(std::find(name.begin(), name.end(), 0) - name.begin())), f.charset);
    addObject(std::move(f));
}

void Player::createPalette(ByteCursor& c) {
    PaletteObject palette;
    c.u16(); // start (0x0300)
    const uint16_t count = c.u16();
    for (uint16_t k = 0; k < count && c.remaining() >= 4; ++k) {
        const uint8_t r = c.u8(), g = c.u8(), b = c.u8();
        c.u8(); // flags
        palette.colors.push_back(Rgb(r) << 16 | Rgb(g) << 8 | b);
    }
    addObject(std::move(palette));
}

void Player::selectObject(ByteCursor& c) {
    const uint16_t index = c.u16();
    if (!c.ok() || index >= slots_.size() || !slots_[index]) return;
    const std::shared_ptr<Object>& obj = slots_[index];
    if (std::holds_alternative<PenObject>(*obj))
        dc_.pen = obj;
    else if (std::holds_alternative<BrushObject>(*obj))
        dc_.brush = obj;
    else if (std::holds_alternative<FontObject>(*obj))
        dc_.font = obj;
    else if (std::holds_alternative<PaletteObject>(*obj))
        dc_.palette = obj;
    else if (const auto* region = std::get_if<RegionObject>(obj.get()))
        selectClip(region);
}

void Player::selectPalette(ByteCursor& c) {
    const uint16_t index = c.u16();
    if (c.ok() && objectAt<PaletteObject>(index)) dc_.palette = slots_[index];
}

void Player::deleteObject(ByteCursor& c) {
    const uint16_t index = c.u16();
    if (!c.ok() || index >= slots_.size() || !slots_[index]) return;
    slots_[index].reset(); // a selected object stays in use: the DC holds its own reference
    free_.push(index);
}

// SetPalEntries and AnimatePalette change the selected palette's colours from start on.
void Player::setPalEntries(ByteCursor& c) {
    if (!dc_.palette) return;
    PaletteObject palette = std::get<PaletteObject>(*dc_.palette);
    const uint16_t start = c.u16(), count = c.u16();
    for (uint32_t k = 0; k < count && c.remaining() >= 4; ++k) {
        const uint8_t r = c.u8(), g = c.u8(), b = c.u8();
        c.u8();
        const size_t at = size_t(start) + k;
        if (at >= palette.colors.size()) break;
        palette.colors[at] = Rgb(r) << 16 | Rgb(g) << 8 | b;
    }
    // The palette object itself changes, for every DC state and slot that holds it (objects are made
    // mutable in their slots; a DC state only sees them as const).
    *const_cast<Object*>(dc_.palette.get()) = std::move(palette);
}

void Player::resizePalette(ByteCursor& c) {
    if (!dc_.palette) return;
    const uint16_t count = c.u16();
    if (!c.ok()) return;
    PaletteObject palette = std::get<PaletteObject>(*dc_.palette);
    palette.colors.resize(count, 0);
    *const_cast<Object*>(dc_.palette.get()) = std::move(palette);
}

} // namespace orvane::pictures::wmf::play
