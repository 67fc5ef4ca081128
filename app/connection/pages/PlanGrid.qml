ProductGrid {}
