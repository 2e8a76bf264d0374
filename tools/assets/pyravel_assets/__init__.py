# The content pipeline: draws the art, packs atlases, rasterises the font and renders the sounds' scores.
