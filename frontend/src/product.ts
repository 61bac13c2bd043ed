/** The product's name, version and addresses, shared with the back end's build. */
export { default as product } from "../../product.json";
