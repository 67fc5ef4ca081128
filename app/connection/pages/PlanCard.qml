ProductTile {}
