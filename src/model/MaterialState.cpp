/*
 * Builds a material's runtime state, copying its value and resolving its texture and that
 * texture's palette by record kind.
 */
#include "model/MaterialState.h"

MaterialState MakeMaterialState(MaterialRecord* material)
{
    MaterialState s;
    s.material = material;
    if (!material)
        return s;
    s.value = material->value;
    s.texture = RecordAs<TextureRecord>(material->texture, kKindTexture);
    if (s.texture)
        s.palette = RecordAs<PaletteRecord>(s.texture->palette, kKindPalette);
    return s;
}
