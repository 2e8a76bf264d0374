# The content pipeline: renders the art, packs atlases, rasterises the font and synthesises sounds.
