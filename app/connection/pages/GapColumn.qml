SpacedColumn {}
